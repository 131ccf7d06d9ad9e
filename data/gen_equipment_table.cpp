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
        {"HEADER", 0x1},          {"ARMORED", 0x2},           {"ACTIVE", 0x4},
        {"RECON", 0x8},           {"NEEDS_TRANSPORT", 0x10},  {"ENGINEER", 0x20},
        {"MOUNTED", 0x40},        {"FIXED", 0x80},            {"TRANSPORT", 0x100},
        {"SLOW", 0x200},          {"MOTORIZED", 0x400},       {"HIGH_AA", 0x1000},
        {"RANGE", 0x2000},        {"SMALL_WARSHIP", 0x4000},  {"WARSHIP", 0x8000},
        {"LARGE_WARSHIP", 0x10000}, {"CARRIER", 0x20000},     {"AIRCRAFT_LOW", 0x40000},
        {"AIRCRAFT_HIGH", 0x80000}, {"AMPHIBIOUS", 0x100000}, {"CARRIER_BASED", 0x200000},
        {"RIVERINE", 0x400000},   {"RAIL_REPAIR", 0x800000},  {"NIGHT", 0x1000000},
        {"ANTI_SHIPPING", 0x2000000}, {"ATOMIC", 0x4000000},  {"BRIDGING", 0x8000000},
        {"RAIL_BOUND", 0x10000000}, {"HEAVY_FIXED", 0x20000000}, {"MOTORIZED_SLOW", 0x40000000},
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
             << number(f[4], 0, 259, "icon") << ", " << literal(origin) << ", 0x" << std::hex << flags
             << std::dec << "u, " << number(f[7], 0, 100000, "anti_armor") << ", "
             << number(f[8], 0, 100000, "anti_personnel") << ", " << number(f[9], 0, 100000, "anti_air")
             << ", " << number(f[10], 0, 100000, "defense") << ", " << number(f[11], 0, 100000, "range_km")
             << "},\n";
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
    for (int i = 0; i < kPictures; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\"i%05d\",", i == 0 ? 0 : 10000 + i);
        out << (i % 10 == 0 ? "    " : " ") << buf << (i % 10 == 9 || i == kPictures - 1 ? "\n" : "");
    }
    out << "};\n";
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
