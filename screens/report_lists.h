// The report lists and small briefings in the window: the menu commands, keys and shell hooks
// that open the air briefing and air units, the formation report, the recent and expected
// reinforcements, the inventory and replacements, the scenario properties, the weather
// briefing and the about box.
#pragma once

void install_report_lists();
