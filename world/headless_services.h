// Both halves of the seam without a window, for tests and tools: notifications
// are recorded as typed values, decisions answer from a script, file dialogs
// return the paths given.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "world/services.h"

// Thrown by fatal_exit: the program would end here.
struct FatalExit : std::runtime_error {
    FatalExit(const std::string& title, const std::string& text, int code)
            : std::runtime_error("fatal exit " + std::to_string(code) + ": " + title + " / " + text), title(title),
              text(text), code(code)
    {
    }
    std::string title, text;
    int code;
};

// Thrown in strict mode when a box or prompt comes that no script answers.
struct UnscriptedPrompt : std::logic_error {
    using std::logic_error::logic_error;
};

// A notification as one readable line: its name, then its fields.
std::string describe(const Notification& n);

class HeadlessServices : public NotificationSink, public Decisions {
public:
    // strict: an unscripted box or prompt throws UnscriptedPrompt.
    // Otherwise boxes answer 1, prompts their initial value, dialogs cancel.
    explicit HeadlessServices(bool strict = true) : strict_(strict) {}

    struct BoxAnswer {
        int answer;
        std::string title;  // empty = any box
    };

    // Scripts
    void answer_box(int answer, std::string title = {}) { boxes_.push_back({answer, std::move(title)}); }
    void answer_number(int value) { numbers_.push_back(value); }
    void answer_text(std::string value) { texts_.push_back(std::move(value)); }
    void answer_open_file(std::string path) { open_paths_.push_back(std::move(path)); }
    void answer_save_file(std::string path) { save_paths_.push_back(std::move(path)); }
    void answer_popup(int choice) { popups_.push_back(choice); }
    int unanswered_scripts() const
    {
        return int(boxes_.size() + numbers_.size() + texts_.size() + open_paths_.size() + save_paths_.size() +
                   popups_.size());
    }

    // Notifications received, in order.
    std::vector<Notification> notes;
    template <class T>
    int count() const
    {
        int n = 0;
        for (const Notification& note : notes)
            n += std::holds_alternative<T>(note);
        return n;
    }
    int count(const Notification& n) const;  // notes equal to n
    bool saw(const Notification& n) const { return count(n) > 0; }
    template <class T>
    std::optional<T> last() const
    {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (const T* t = std::get_if<T>(&*it))
                return *t;
        return std::nullopt;
    }
    // The message line texts shown (ShowMessageLine), in order.
    std::vector<std::string> message_lines() const;

    // Decisions asked, one line per decision: its name, then its arguments.
    std::vector<std::string> asked;
    int count_asked(const std::string& prefix) const;
    // Boxes shown, as "TITLE / TEXT".
    std::vector<std::string> boxes;
    // Popup menus shown and file dialog requests, in the order they were made.
    std::vector<std::vector<PopupMenuItem>> popup_menus;
    std::vector<FileDialogRequest> dialog_requests;
    // Forgets what was received and asked; scripts stay.
    void clear();
    // Keeps nothing (the quiet default of a program without a window).
    bool recording = true;

    // Values answered by the screens that have no script
    int pbem_passwords_answer = 1;
    int opponent_password_answer = 1;
    int end_pbem_turn_answer = 0;
    int confirm_end_turn_answer = 1;

    void notify(const Notification& n) override;

    int show_message_box(const std::string& title, const std::string& text, const std::string& button1,
                         const std::string& button2, const std::string& button3, const std::string& button4) override;
    int prompt_for_number(const std::string& title, const std::string& prompt, int initial, int min, int max) override;
    std::string prompt_for_text(const std::string& title, const std::string& prompt, const std::string& initial,
                                int max_length) override;
    int confirm_end_turn() override;
    std::string choose_open_file(const FileDialogRequest& request) override;
    std::string choose_save_file(const FileDialogRequest& request) override;
    int choose_order_from_popup(int unit, int kind, int x, int y) override;
    int show_popup_menu(const std::vector<PopupMenuItem>& items) override;
    std::string choose_new_game_scenario() override;
    int ask_pbem_passwords(int kind) override;
    int confirm_opponent_pbem_password() override;
    int end_pbem_turn(int kind) override;
    void play_back_opponent_turn() override;
    void show_situation_briefing() override;
    void show_news_summary() override;
    void show_end_of_scenario() override;
    void show_events_editor() override;
    void show_combat_planning_dialog(int unit, int x, int y) override;
    void show_full_combat_report(const std::string& title) override;
    void fatal_exit(const std::string& title, const std::string& text, int code) override;

private:
    void ask(std::string line)
    {
        if (recording)
            asked.push_back(std::move(line));
    }
    [[noreturn]] void unscripted(const std::string& what);

    bool strict_;
    std::deque<BoxAnswer> boxes_;
    std::deque<int> numbers_;
    std::deque<std::string> texts_;
    std::deque<std::string> open_paths_;
    std::deque<std::string> save_paths_;
    std::deque<int> popups_;
};

// Installs both halves (nullptr = the quiet defaults).
void install_services(HeadlessServices* s);

// Readable notifications in test failure messages.
template <class T, class V>
struct is_alternative_of;
template <class T, class... A>
struct is_alternative_of<T, std::variant<A...>> : std::bool_constant<(std::is_same_v<T, A> || ...)> {
};

template <class T>
requires is_alternative_of<T, Notification>::value std::ostream& operator<<(std::ostream& os, const T& n)
{
    return os << describe(Notification(n));
}
inline std::ostream& operator<<(std::ostream& os, const Notification& n) { return os << describe(n); }
