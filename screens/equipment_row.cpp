/*
 * Turns an equipment id into one list row, branching on the header flag and finding the icon in
 * its sheet by arithmetic.
 */
#include "screens/equipment_row.h"

#include <string>

#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/text.h"
#include "world/equipment.h"
#include "world/helpers.h"

void draw_equipment_row(Display& d, int x, int y, int equipment, int have, int need)
{
    if (equipment < 0 || equipment >= EQUIPMENT_TYPE_COUNT)
        return;
    const equipment_type& e = equipment_types[equipment];
    const std::string name(field_text(e.name));
    if (e.flags & EQUIPMENT_FLAG_HEADER) {
        draw_normal_text_centred(d, name, x + 136, y + 5, 1);
        return;
    }
    draw_wide_button(d, x, y, 0, 1);
    // Each 48-pixel column of the sheet holds 15 icons, in pairs 23 apart with the second 11
    // lower. Icon 18 is column 1, r 3: x 48, y 23 + 11 = 34.
    const int icon = int(e.icon), r = icon % 15;
    blit_masked(d.back_buffer, x + 4, y + 3, 48, 12, d.equipment_sheet, (icon / 15) * 48, (r / 2) * 23 + (r % 2) * 11,
                false);
    text132 text = have == 9999 ? format_text("%s", name.c_str()) : format_text("%d/%d %s", have, need, name.c_str());
    draw_normal_text(d, std::string(shorten_text(text.data, 26)), x + 60, y + 5, 1);
}
