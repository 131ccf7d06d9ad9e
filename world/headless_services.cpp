/*
 * Stands in for the user interface: it keeps the notifications the program sends and answers its
 * questions from queues of scripted replies, with no window involved. A question is first passed
 * to ask as a line of text; where a queue serves it, the front reply is then taken. When a queue
 * is empty, most prompts throw UnscriptedPrompt in strict mode and otherwise return a default. The
 * recording flag governs the kept notifications, boxes, menus and file requests, but not the calls
 * to ask. Replies are used up in order, so a script must match the order in which the program
 * asks.
 */
#include "world/headless_services.h"

#include <string>

namespace {

// Appends each number after a space: line("RedrawHex", 3, 4, 0, 0) gives "RedrawHex 3 4 0 0". With
// an empty name the result starts with a space, which lets prompt_for_number and fatal_exit add it
// to the end of a text.
template <class... A>
std::string line(const char* name, A... args)
{
    std::string out = name;
    ((out += ' ', out += std::to_string(args)), ...);
    return out;
}

// The text goes between the quotes as it is, so a quote inside it is not escaped.
std::string text_line(const char* name, const std::string& text, int value)
{
    return std::string(name) + " \"" + text + "\" " + std::to_string(value);
}

// Merges the call operators of several lambdas into one overload set, from which std::visit picks
// by the type held. describe has no catch-all lambda, so a new notification type needs its own
// entry there before it compiles.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;  // clang 14 does not deduce aggregates yet

}  // namespace

// One object takes both roles, so the notifications and the questions of a run can be examined in
// the same place.
void install_services(HeadlessServices* s)
{
    install_notification_sink(s);
    install_decisions(s);
}

// ---------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------
std::string describe(const Notification& n)
{
    // The fields and their order are spelled out by hand, so a field added to a notification stays
    // out of the text until its lambda names it.
    return std::visit(
        overloaded{
            [](const PresentRect& v) { return line("PresentRect", v.x, v.y, v.width, v.height); },
            [](const PresentBackBuffer&) { return std::string("PresentBackBuffer"); },
            [](const RedrawScreen&) { return std::string("RedrawScreen"); },
            [](const RedrawHex& v) { return line("RedrawHex", v.x, v.y, v.defer, v.units_3d); },
            [](const RedrawHexAndNeighbours& v) { return line("RedrawHexAndNeighbours", v.x, v.y, v.defer); },
            [](const RedrawMicroviewHex& v) { return line("RedrawMicroviewHex", v.x, v.y, v.defer); },
            [](const DrawMapHexes& v) { return line("DrawMapHexes", v.filter); },
            [](const RefreshMapView& v) { return line("RefreshMapView", v.filter); },
            [](const CentreViewOnHex& v) { return line("CentreViewOnHex", v.x, v.y); },
            [](const SetViewCentre& v) { return line("SetViewCentre", v.x, v.y); },
            [](const SetMicroviewCentre& v) { return line("SetMicroviewCentre", v.x, v.y); },
            [](const RefreshMicroview&) { return std::string("RefreshMicroview"); },
            [](const RefreshUnitPanel&) { return std::string("RefreshUnitPanel"); },
            [](const RefreshUnitPanelFor& v) { return line("RefreshUnitPanelFor", v.unit); },
            [](const RefreshStatusLines&) { return std::string("RefreshStatusLines"); },
            [](const RedrawForceEditorPanels&) { return std::string("RedrawForceEditorPanels"); },
            [](const SelectedHexMoved& v) { return line("SelectedHexMoved", v.old_x, v.old_y, v.x, v.y); },
            [](const StackOrderChanged& v) { return line("StackOrderChanged", v.x, v.y); },
            [](const StackShown& v) { return line("StackShown", v.unit); },
            [](const UnitPlaced& v) { return line("UnitPlaced", v.x, v.y); },
            [](const UnitSelected& v) {
                return line("UnitSelected", v.unit, v.x, v.y, int(v.on_map), v.old_force, v.old_formation, v.new_force,
                            v.new_formation);
            },
            [](const ShowAttackRouteOf& v) { return line("ShowAttackRouteOf", v.unit); },
            [](const AnimateExplosion& v) {
                // The sound follows the coordinates, an order text_line cannot produce because it
                // puts the text before its number.
                return "AnimateExplosion " + std::to_string(v.x) + " " + std::to_string(v.y) + " \"" + v.sound + "\"";
            },
            [](const ShowMessageLine& v) { return text_line("ShowMessageLine", v.text, v.defer); },
            [](const ShowHelpLine& v) { return text_line("ShowHelpLine", v.text, v.defer); },
            [](const DrawMessageLine& v) { return text_line("DrawMessageLine", v.text, v.defer); },
            [](const DrawHelpLine& v) { return text_line("DrawHelpLine", v.text, v.defer); },
            [](const WriteLogLine& v) { return "WriteLogLine \"" + v.text + "\""; },
            [](const MainWindowTitle&) { return std::string("MainWindowTitle"); },
            [](const WindowTitle& v) { return "WindowTitle \"" + v.text + "\""; },
            [](const LoadTerrainTiles&) { return std::string("LoadTerrainTiles"); },
            [](const LoadUnitIconSets& v) { return line("LoadUnitIconSets", v.all); },
            [](const Rebuild3dIconResources&) { return std::string("Rebuild3dIconResources"); },
            [](const BusyCursor& v) { return line("BusyCursor", v.on); },
            [](const PleaseWaitBox& v) { return line("PleaseWaitBox", v.framed); },
            [](const PlaySound& v) { return text_line("PlaySound", v.name, v.no_stop); },
            [](const PostCommand& v) { return line("PostCommand", v.command); },
            [](const AddCombatMessage& v) { return "AddCombatMessage \"" + v.text + "\""; },
            [](const ClearCombatMessages&) { return std::string("ClearCombatMessages"); },
            [](const ClearBattleLosses&) { return std::string("ClearBattleLosses"); },
            [](const AddBattleLoss& v) { return line("AddBattleLoss", v.force, v.equipment_type, v.count, v.column); },
            [](const EraseShownRoute&) { return std::string("EraseShownRoute"); },
            // Movement
            [](const BringHexOnScreen& v) { return line("BringHexOnScreen", v.x, v.y); },
            [](const AnimateUnitMove& v) {
                return line("AnimateUnitMove", v.unit, v.x0, v.y0, v.x1, v.y1, v.kind, v.animate, v.hide_from,
                            v.hide_to);
            },
            [](const RouteHexMarked& v) { return line("RouteHexMarked", v.x, v.y, v.number); },
            [](const RouteMarksDone&) { return std::string("RouteMarksDone"); },
            [](const ScenarioEnded&) { return std::string("ScenarioEnded"); },
            // Battles, overruns and air strikes
            [](const ShowFullCombatReport& v) { return "ShowFullCombatReport \"" + v.title + "\""; },
            [](const FormationHighlightSuspended& v) { return line("FormationHighlightSuspended", v.suspended); },
            // Turn flow, turn processing and supply
            [](const PreparingTurnBox&) { return std::string("PreparingTurnBox"); },
            [](const PreparingTurnText& v) { return text_line("PreparingTurnText", v.text, v.force); },
            [](const ProgressIcon& v) { return line("ProgressIcon", v.force, v.step); },
            [](const TurnScreenHidden&) { return std::string("TurnScreenHidden"); },
            [](const TurnScreenShown& v) { return line("TurnScreenShown", v.force, v.unit); },
            [](const FormationChanged& v) {
                // Both forces come before both formations here, while UnitSelected prints force
                // and formation in pairs, old pair first.
                return line("FormationChanged", v.old_force, v.new_force, v.old_formation, v.new_formation);
            },
            // Replacements and reconstruction
            [](const ReplacementsBox&) { return std::string("ReplacementsBox"); },
            [](const ReplacementsText& v) { return text_line("ReplacementsText", v.text, v.force); },
            [](const ReplacementsIcon& v) { return line("ReplacementsIcon", v.force, v.step); },
        },
        n);
}

// With recording off a notification is dropped for good, so count and message_lines report just
// what arrived while it was on.
void HeadlessServices::notify(const Notification& n)
{
    if (recording)
        notes.push_back(n);
}

// Compares whole variants: a note counts when it holds the same type and its value compares equal,
// so a RedrawHex for another hex does not add to the count.
int HeadlessServices::count(const Notification& n) const
{
    int k = 0;
    for (const Notification& note : notes)
        k += note == n;
    return k;
}

// Takes ShowMessageLine texts in the order sent, repeats included; DrawMessageLine is a separate
// type and is left out.
std::vector<std::string> HeadlessServices::message_lines() const
{
    std::vector<std::string> out;
    for (const Notification& note : notes)
        if (const auto* m = std::get_if<ShowMessageLine>(&note))
            out.push_back(m->text);
    return out;
}

// compare clips to the entry's length, so an entry shorter than the prefix does not match. An
// empty prefix matches every entry.
int HeadlessServices::count_asked(const std::string& prefix) const
{
    int n = 0;
    for (const auto& a : asked)
        n += a.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Empties the records only. Scripted replies still waiting, such as those in boxes_ (not the boxes
// record), stay queued, so clearing in the middle of a run does not upset the script.
void HeadlessServices::clear()
{
    notes.clear();
    asked.clear();
    boxes.clear();
    popup_menus.clear();
    dialog_requests.clear();
}

// ---------------------------------------------------------------------------
// Decisions
// ---------------------------------------------------------------------------
void HeadlessServices::unscripted(const std::string& what) { throw UnscriptedPrompt("no scripted answer for " + what); }

int HeadlessServices::show_message_box(const std::string& title, const std::string& text, const std::string& b1,
                                       const std::string& b2, const std::string& b3, const std::string& b4)
{
    std::string shown = title + " / " + text;
    if (recording)
        boxes.push_back(shown);
    // ask comes before the look at the queue, so it receives the question even when the lack of a
    // reply throws. All four button places are written, so a box with two buttons ends in
    // "[Yes|No||]".
    ask("show_message_box " + shown + " [" + b1 + "|" + b2 + "|" + b3 + "|" + b4 + "]");
    if (boxes_.empty()) {
        if (strict_)
            unscripted("message box " + shown);
        return 1;
    }
    BoxAnswer a = boxes_.front();
    boxes_.pop_front();
    // A reply that names a title fits only a box of that title; one with an empty title fits any
    // box. A mismatch throws even when not strict, and the reply has already left the queue by
    // then.
    if (!a.title.empty() && a.title != title)
        throw UnscriptedPrompt("expected box \"" + a.title + "\", got " + shown);
    return a.answer;
}

// The reply is held to the range whether it is scripted or the initial value: with min 1 and max
// 10, a scripted 15 returns 10 and an initial 0 returns 1.
int HeadlessServices::prompt_for_number(const std::string& title, const std::string& prompt, int initial, int min,
                                        int max)
{
    ask("prompt_for_number " + title + " / " + prompt + line("", initial, min, max));
    if (numbers_.empty()) {
        if (strict_)
            unscripted("number prompt " + title + " / " + prompt);
        return initial < min ? min : initial > max ? max : initial;
    }
    int v = numbers_.front();
    numbers_.pop_front();
    return v < min ? min : v > max ? max : v;
}

std::string HeadlessServices::prompt_for_text(const std::string& title, const std::string& prompt,
                                              const std::string& initial, int max_length)
{
    ask("prompt_for_text " + title + " / " + prompt);
    std::string v;
    if (texts_.empty()) {
        if (strict_)
            unscripted("text prompt " + title + " / " + prompt);
        v = initial;
    } else {
        v = texts_.front();
        texts_.pop_front();
    }
    // The limit counts bytes and applies to the initial text as well as to a scripted one: 4 turns
    // "Reserve" into "Rese". A negative max_length means no limit.
    if (max_length >= 0 && v.size() > std::size_t(max_length))
        v.resize(std::size_t(max_length));
    return v;
}

// Returns a fixed member rather than a queued reply, so the same answer serves every call and
// strict mode has no effect.
int HeadlessServices::confirm_end_turn()
{
    ask("confirm_end_turn");
    return confirm_end_turn_answer;
}

std::string HeadlessServices::choose_open_file(const FileDialogRequest& r)
{
    ask("choose_open_file " + r.title);
    // The request is kept before the queue is checked, so it can still be examined after a strict
    // throw. An empty path is the reply when nothing is scripted.
    if (recording)
        dialog_requests.push_back(r);
    if (open_paths_.empty()) {
        if (strict_)
            unscripted("open dialog " + r.title);
        return {};
    }
    std::string p = open_paths_.front();
    open_paths_.pop_front();
    return p;
}

std::string HeadlessServices::choose_save_file(const FileDialogRequest& r)
{
    ask("choose_save_file " + r.title);
    if (recording)
        dialog_requests.push_back(r);
    // Save paths have a queue of their own, so open and save dialogs may alternate without taking
    // each other's replies.
    if (save_paths_.empty()) {
        if (strict_)
            unscripted("save dialog " + r.title);
        return {};
    }
    std::string p = save_paths_.front();
    save_paths_.pop_front();
    return p;
}

// Shares popups_ with show_popup_menu, so a script must list the replies for both in the order
// they will be asked. Their defaults differ: 4 here, 0 there.
int HeadlessServices::choose_order_from_popup(int unit, int kind, int x, int y)
{
    ask(line("choose_order_from_popup", unit, kind, x, y));
    if (popups_.empty()) {
        if (strict_)
            unscripted("orders popup");
        return 4;
    }
    int c = popups_.front();
    popups_.pop_front();
    return c;
}

int HeadlessServices::show_popup_menu(const std::vector<PopupMenuItem>& items)
{
    ask("show_popup_menu");
    if (recording)
        popup_menus.push_back(items);
    if (popups_.empty()) {
        if (strict_)
            unscripted("popup menu");
        return 0;
    }
    int c = popups_.front();
    popups_.pop_front();
    return c;
}

// Draws on the same queue as choose_open_file. An empty queue returns an empty path even in strict
// mode, unlike the file dialogs.
std::string HeadlessServices::choose_new_game_scenario()
{
    ask("choose_new_game_scenario");
    if (open_paths_.empty())
        return {};
    std::string p = open_paths_.front();
    open_paths_.pop_front();
    return p;
}

int HeadlessServices::ask_pbem_passwords(int kind)
{
    ask(line("ask_pbem_passwords", kind));
    return pbem_passwords_answer;
}

int HeadlessServices::confirm_opponent_pbem_password()
{
    ask("confirm_opponent_pbem_password");
    return opponent_password_answer;
}

int HeadlessServices::end_pbem_turn(int kind)
{
    ask(line("end_pbem_turn", kind));
    return end_pbem_turn_answer;
}

// This and the show functions below have no reply to give: they pass their line to ask and return
// at once.
void HeadlessServices::play_back_opponent_turn() { ask("play_back_opponent_turn"); }
void HeadlessServices::show_situation_briefing() { ask("show_situation_briefing"); }
void HeadlessServices::show_news_summary() { ask("show_news_summary"); }
void HeadlessServices::show_end_of_scenario() { ask("show_end_of_scenario"); }
void HeadlessServices::show_events_editor() { ask("show_events_editor"); }
void HeadlessServices::show_combat_planning_dialog(int unit, int x, int y)
{
    ask(line("show_combat_planning_dialog", unit, x, y));
}
void HeadlessServices::show_full_combat_report(const std::string& title) { ask("show_full_combat_report " + title); }

// Does not return: the exception unwinds the caller, so nothing after the call runs, and whoever
// catches FatalExit gets the title, text and code.
void HeadlessServices::fatal_exit(const std::string& title, const std::string& text, int code)
{
    ask("fatal_exit " + title + " / " + text + line("", code));
    throw FatalExit(title, text, code);
}
