// Turns data/equipment.csv into the C++ equipment table. Names are written in
// UTF-8 in the CSV and come out as code page 437 bytes. Any malformed row stops
// the build with a message naming the line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kEntries = 691;
const int kPictures = 212;

// The 3D picture file names by picture index (slots 117..119 and 120..121 share a picture).
const char* const kPictureNames[kPictures] = {
    "i00000", "i99201", "i99203", "i99204", "i99202", "i99114", "i99205", "i99117", "i99118", "i99119", "i99120",
    "i99121", "i99104", "i99105", "i99106", "i99107", "i99115", "i99111", "i99112", "i99108", "i99101", "i99102",
    "i99103", "i99113", "i99109", "i99110", "i99116", "i99004", "i99005", "i99006", "i99007", "i09027", "i02029",
    "i01058", "i01036", "i01027", "i10011", "i01052", "i05007", "i01051", "i21006", "i00038", "i01068", "i09024",
    "i09023", "i10017", "i10016", "i10018", "i10019", "i10032", "i10033", "i10034", "i10035", "i99002", "i99003",
    "i10021", "i09025", "i10020", "i99001", "i09030", "i10013", "i10028", "i10027", "i00039", "i00037", "i00015",
    "i12002", "i12001", "i08002", "i08011", "i08009", "i08004", "i08010", "i08005", "i08001", "i08008", "i08006",
    "i08007", "i01042", "i01043", "i01001", "i01002", "i01006", "i01008", "i01009", "i01011", "i01012", "i01014",
    "i01017", "i01018", "i01019", "i01020", "i01083", "i01026", "i01031", "i01075", "i01030", "i01034", "i01029",
    "i01021", "i01054", "i01050", "i04019", "i04002", "i04016", "i04005", "i04006", "i04014", "i02025", "i02001",
    "i02005", "i02004", "i02006", "i02007", "i02017", "i02015", "i02018", "i21003", "i21003", "i21003", "i21007",
    "i21007", "i07011", "i07001", "i07009", "i07008", "i03012", "i03013", "i00036", "i00034", "i00001", "i00002",
    "i00003", "i00005", "i00008", "i00006", "i00010", "i00012", "i00017", "i00018", "i00020", "i00023", "i00024",
    "i00054", "i00056", "i00053", "i00031", "i00026", "i00032", "i00033", "i00027", "i00028", "i00029", "i00030",
    "i09017", "i09016", "i09022", "i09021", "i09019", "i09018", "i09020", "i09029", "i09001", "i09003", "i09009",
    "i09010", "i09004", "i09011", "i09012", "i10005", "i09014", "i09006", "i09007", "i09008", "i09015", "i10014",
    "i10025", "i10001", "i10015", "i10003", "i10002", "i10004", "i10006", "i10029", "i10031", "i10022", "i10023",
    "i10026", "i10008", "i10012", "i10009", "i10024", "i10010", "i99604", "i99601", "i99602", "i99603", "i99605",
    "i99501", "i99502", "i99503", "i99504", "i99505", "i99506", "i99507", "i99508", "i99509", "i99510", "i99511",
    "i99512", "i99513", "i99301",
};

std::string where;

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << where << ": " << what << "\n";
    std::exit(1);
}

std::vector<std::string> split_csv(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (quoted)
        fail("unterminated quote");
    out.push_back(cur);
    return out;
}

// UTF-8 to code page 437 for the letters the table uses.
std::string to_cp437(const std::string& s)
{
    static const std::map<std::string, unsigned char> letters = {
        {"\xC3\xA9", 0x82}, {"\xC3\xA4", 0x84}, {"\xC3\xBC", 0x81}, {"\xC3\xB6", 0x94}, {"\xC3\xA1", 0xA0},
        {"\xC3\xAD", 0xA1}, {"\xC3\xB3", 0xA2}, {"\xC3\xA8", 0x8A}, {"\xC3\xA2", 0x83}, {"\xC3\xA7", 0x87},
        {"\xC3\xAA", 0x88}, {"\xC3\xAB", 0x89}, {"\xC3\x84", 0x8E}, {"\xC3\x96", 0x99}, {"\xC3\x9C", 0x9A},
    };
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20)
                fail("control character in text");
            out += char(c);
            ++i;
            continue;
        }
        auto it = letters.find(s.substr(i, 2));
        if (it == letters.end())
            fail("character not in the code page 437 set: " + s);
        out += char(it->second);
        i += 2;
    }
    return out;
}

// A C string literal; octal escapes cannot swallow following characters.
std::string literal(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

long number(const std::string& s, long lo, long hi, const char* field)
{
    if (s.empty())
        fail(std::string("empty ") + field);
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < lo || v > hi)
        fail(std::string("bad ") + field + " '" + s + "'");
    return v;
}

unsigned long flag_bits(const std::string& s)
{
    static const std::map<std::string, unsigned long> names = {
        {"HEADER", 0x1},
        {"ARMORED", 0x2},
        {"ACTIVE", 0x4},
        {"RECON", 0x8},
        {"NEEDS_TRANSPORT", 0x10},
        {"ENGINEER", 0x20},
        {"MOUNTED", 0x40},
        {"FIXED", 0x80},
        {"TRANSPORT", 0x100},
        {"SLOW", 0x200},
        {"MOTORIZED", 0x400},
        {"HIGH_AA", 0x1000},
        {"RANGE", 0x2000},
        {"SMALL_WARSHIP", 0x4000},
        {"WARSHIP", 0x8000},
        {"LARGE_WARSHIP", 0x10000},
        {"CARRIER", 0x20000},
        {"AIRCRAFT_LOW", 0x40000},
        {"AIRCRAFT_HIGH", 0x80000},
        {"AMPHIBIOUS", 0x100000},
        {"CARRIER_BASED", 0x200000},
        {"RIVERINE", 0x400000},
        {"RAIL_REPAIR", 0x800000},
        {"NIGHT", 0x1000000},
        {"ANTI_SHIPPING", 0x2000000},
        {"ATOMIC", 0x4000000},
        {"BRIDGING", 0x8000000},
        {"RAIL_BOUND", 0x10000000},
        {"HEAVY_FIXED", 0x20000000},
        {"MOTORIZED_SLOW", 0x40000000},
        {"MOTORIZED_FAST", 0x80000000},
    };
    unsigned long bits = 0;
    std::stringstream in(s);
    std::string name;
    while (std::getline(in, name, '|')) {
        auto it = names.find(name);
        if (it == names.end())
            fail("unknown flag '" + name + "'");
        bits |= it->second;
    }
    return bits;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: gen_equipment_table equipment.csv out.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    std::ostringstream body;
    std::string line;
    int line_no = 0;
    int next = 0;
    std::string category;
    while (std::getline(in, line)) {
        ++line_no;
        where = std::string(argv[1]) + ":" + std::to_string(line_no);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line_no == 1 || line.empty())
            continue;
        std::vector<std::string> f = split_csv(line);
        if (f.size() != 12)
            fail("expected 12 fields, found " + std::to_string(f.size()));
        if (number(f[0], 0, kEntries - 1, "index") != next)
            fail("index out of sequence, expected " + std::to_string(next));
        const std::string name = to_cp437(f[1]);
        const std::string origin = to_cp437(f[5]);
        if (name.empty() || name.size() > 23 || origin.size() > 23)
            fail("name and origin must be 1..23 bytes");
        const unsigned long flags = flag_bits(f[6]);
        if (flags & 0x1) {
            category = f[1];
            if (flags != 0x1)
                fail("a header has no other flag");
        }
        if (f[2] != category)
            fail("category '" + f[2] + "' does not match the header above, '" + category + "'");
        body << "    {" << number(f[3], 0, kPictures - 1, "picture") << ", " << literal(name) << ", "
             << number(f[4], 0, 259, "icon") << ", " << literal(origin) << ", 0x" << std::hex << flags << std::dec
             << "u, " << number(f[7], 0, 100000, "anti_armor") << ", " << number(f[8], 0, 100000, "anti_personnel")
             << ", " << number(f[9], 0, 100000, "anti_air") << ", " << number(f[10], 0, 100000, "defense") << ", "
             << number(f[11], 0, 100000, "range_km") << "},\n";
        ++next;
    }
    where = argv[1];
    if (next != kEntries)
        fail("expected " + std::to_string(kEntries) + " entries, found " + std::to_string(next));

    std::ostringstream out;
    out << "// Generated from data/equipment.csv by gen_equipment_table. Do not edit.\n"
        << "#include \"world/equipment.h\"\n\n"
        << "const equipment_type equipment_types[EQUIPMENT_TYPE_COUNT] = {\n"
        << body.str() << "};\n\n"
        << "const char equipment_3d_picture_names[EQUIPMENT_PICTURE_COUNT][7] = {\n";
    for (int i = 0; i < kPictures; ++i)
        out << (i % 10 == 0 ? "    " : " ") << literal(kPictureNames[i]) << ","
            << (i % 10 == 9 || i == kPictures - 1 ? "\n" : "");
    out << "};\n";
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
