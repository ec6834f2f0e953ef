// Writing the C source of a locale module: the tables of every category,
// the category objects and the LocaleObject, and the instantiate entry.
#include "localec.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace localec {

namespace {

std::string c_string(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += char(c);
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

const std::string &str(const Values &v, const std::string &key, size_t i = 0) {
    static const std::string empty;
    auto it = v.strings.find(key);
    if (it == v.strings.end() || i >= it->second.size()) return empty;
    return it->second[i];
}

int num(const Values &v, const std::string &key, int dflt) {
    auto it = v.numbers.find(key);
    return it == v.numbers.end() || it->second.empty() ? dflt : it->second[0];
}

// A grouping list: each group size as a byte; -1 is CHAR_MAX.
std::string grouping(const Values &v, const std::string &key) {
    std::string g;
    auto it = v.numbers.find(key);
    if (it == v.numbers.end()) return g;
    for (int n : it->second) g += char(n < 0 ? 0xFF : n);
    if (g.size() == 1 && g[0] == 0) g.clear();
    return g;
}

std::string char_field(int n) {
    char buf[16];
    snprintf(buf, sizeof buf, "'\\%03o'", unsigned(n < 0 ? 0xFF : n) & 0xFF);
    return buf;
}

// A list of names that must have count entries.
std::string names(const Values &v, const std::string &key, size_t count) {
    auto it = v.strings.find(key);
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        out += c_string(it != v.strings.end() && i < it->second.size() ? it->second[i] : "");
    }
    return out;
}

std::string joined(const Values &v, const std::string &key, const char *sep) {
    auto it = v.strings.find(key);
    std::string out;
    if (it == v.strings.end()) return out;
    for (size_t i = 0; i < it->second.size(); ++i) {
        if (i) out += sep;
        out += it->second[i];
    }
    return out;
}

void write_ctype(std::ostream &o, const Module &m) {
    const CtypeData &c = m.ctype;
    o << "static const short lcl_ctype_arrays[771] = {\n  0,";
    for (int b = 0; b < 256; ++b) o << (b % 16 ? " " : "\n  ") << c.bits[b] << ",";
    o << "\n  -1,";
    for (int b = 0; b < 256; ++b) o << (b % 16 ? " " : "\n  ") << int(c.upper[b]) << ",";
    o << "\n  -1,";
    for (int b = 0; b < 256; ++b) o << (b % 16 ? " " : "\n  ") << int(c.lower[b]) << ",";
    o << "\n};\n";
    static const struct { const char *name; unsigned mask; } kClasses[] = {
        {"alnum", 0x0800}, {"alpha", 0x0100}, {"blank", 0x1000}, {"cntrl", 0x0020},
        {"digit", 0x0002}, {"graph", 0x0200}, {"lower", 0x0040}, {"print", 0x0400},
        {"punct", 0x0010}, {"space", 0x0008}, {"upper", 0x0080}, {"xdigit", 0x0001},
    };
    std::ostringstream entries;
    for (const auto &k : kClasses) {
        o << "static const unsigned short lcl_members_" << k.name << "[] = {";
        int count = 0;
        for (int b = 1; b < 256; ++b)
            if (c.bits[b] & k.mask) { o << (count % 16 ? " " : "\n  ") << b << ","; ++count; }
        o << " 0};\n";
        entries << "  {\"" << k.name << "\", " << k.mask << ", lcl_members_" << k.name << ", " << count << "},\n";
    }
    o << "static const LclClass lcl_classes[12] = {\n" << entries.str() << "};\n";
    o << "static LclCtype lcl_ctype = {\n  .header = LCL_HEADER(4), .min_wc = 0, .max_wc = 255,\n"
         "  .ctype_table = lcl_ctype_arrays + 1, .class_count = 12, .classes = lcl_classes,\n};\n\n";
}

// The key by which characters sort: every level in turn.
std::vector<uint16_t> full_key(const CharWeights &w) {
    std::vector<uint16_t> k;
    for (int l = 0; l < kLevels; ++l) {
        k.insert(k.end(), w.level[l].begin(), w.level[l].end());
        k.push_back(0);
    }
    return k;
}

void write_collate(std::ostream &o, const Module &m) {
    const CollateData &d = m.collate;
    bool dbcs = m.charmap->mb_cur_max > 1;
    o << "#define LCL_DBCS " << (dbcs ? 1 : 0) << "\n#define LCL_LEVELS " << kLevels << "\n";
    o << "static const unsigned char lcl_lead[256] = {";
    for (int b = 0; b < 256; ++b) o << (b % 32 ? "" : "\n  ") << (m.charmap->lead[b] ? 1 : 0) << ",";
    o << "\n};\n";
    // Weight pool and per-character entries; entry 0 is the unknown
    // character, after everything at every level.  A level whose weights
    // fit a byte of a strxfrm key (2..255) takes one byte per weight.
    std::vector<uint16_t> pool;
    std::ostringstream cw;
    uint16_t unknown = uint16_t(d.max_weight[0] + 1);
    o << "static const unsigned char lcl_width[LCL_LEVELS] = {";
    for (int l = 0; l < kLevels; ++l) {
        pool.push_back(uint16_t(d.max_weight[l] + 1));
        o << (l ? ", " : "") << (d.max_weight[l] + 1 <= 253 ? 1 : 2);
    }
    o << "};\n";
    cw << "  {{0, 1, 2, 3}, {1, 1, 1, 1}},\n";
    std::map<uint32_t, uint32_t> index;
    std::map<std::vector<uint16_t>, uint32_t> shared;  // identical weight lists share pool space
    uint32_t n = 1;
    for (const auto &[wc, w] : d.chars) {
        cw << "  {{";
        for (int l = 0; l < kLevels; ++l) {
            auto it = shared.find(w.level[l]);
            uint32_t off;
            if (it != shared.end()) off = it->second;
            else {
                off = uint32_t(pool.size());
                pool.insert(pool.end(), w.level[l].begin(), w.level[l].end());
                shared[w.level[l]] = off;
            }
            if (off > 0xFFFF) fatal("LC_COLLATE", "weight pool too large");
            cw << (l ? ", " : "") << off;
        }
        cw << "}, {";
        for (int l = 0; l < kLevels; ++l) cw << (l ? ", " : "") << w.level[l].size();
        cw << "}},\n";
        index[wc] = n++;
    }
    o << "static const unsigned short lcl_pool[] = {";
    for (size_t i = 0; i < pool.size(); ++i) o << (i % 16 ? " " : "\n  ") << pool[i] << ",";
    o << "\n};\n";
    o << "typedef struct { unsigned short off[LCL_LEVELS]; unsigned char len[LCL_LEVELS]; } LclCWRow;\n";
    o << "#define lcl_cw ((const LclCW *)lcl_cw_rows)\n";
    o << "static const LclCWRow lcl_cw_rows[] = {\n" << cw.str() << "};\n";
    // Pages of 256 wide values.
    std::map<uint32_t, std::vector<uint32_t>> pages;
    for (const auto &[wc, i] : index) {
        auto &p = pages[wc >> 8];
        if (p.empty()) p.assign(256, 0);
        p[wc & 0xFF] = i;
    }
    o << "static const unsigned short lcl_block[][256] = {\n  {0},\n";
    std::map<uint32_t, uint32_t> page_number;
    uint32_t np = 1;
    for (const auto &[page, entries] : pages) {
        o << "  {";
        for (int i = 0; i < 256; ++i) o << (i % 32 ? "" : "\n   ") << entries[i] << ",";
        o << "},\n";
        page_number[page] = np++;
    }
    o << "};\nstatic const unsigned short lcl_page[256] = {";
    for (uint32_t p = 0; p < 256; ++p) o << (p % 32 ? "" : "\n  ") << (page_number.count(p) ? page_number[p] : 0) << ",";
    o << "\n};\n#include \"locale/module/lcl_collate.c\"\n";

    if (dbcs) {
        o << "static LclCollate lcl_collate = {\n  .header = LCL_HEADER(5), .strcoll = lcl_strcoll,"
             " .strxfrm = lcl_strxfrm,\n  .reserved1 = 1, .wc_min = 0, .wc_max = 0xFFFF,"
             " .weight_min = 0, .weight_max = 0xFFFF,\n};\n\n";
        return;
    }
    // One-byte code sets: the character table, the order and its
    // equivalence runs (same base weights) for the collation queries.
    std::vector<uint32_t> order;
    for (uint32_t b = 0; b < 256; ++b) order.push_back(b);
    auto key_of = [&](uint32_t b) {
        auto it = d.chars.find(b);
        return it == d.chars.end() ? std::vector<uint16_t>{uint16_t(b == 0 ? 0 : unknown), 0}
                                   : full_key(it->second);
    };
    auto base_of = [&](uint32_t b) {
        auto it = d.chars.find(b);
        return it == d.chars.end() ? std::vector<uint16_t>{uint16_t(b == 0 ? 0 : unknown), uint16_t(b)}
                                   : it->second.level[0];
    };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key_of(a) < key_of(b); });
    std::vector<uint32_t> rank(256), start(256), length(256);
    for (uint32_t i = 0; i < 256;) {
        uint32_t j = i;
        while (j < 256 && base_of(order[j]) == base_of(order[i]) && !base_of(order[i]).empty()) ++j;
        if (j == i) j = i + 1;
        for (uint32_t k = i; k < j; ++k) {
            rank[order[k]] = k;
            start[order[k]] = i;
            length[order[k]] = j - i;
        }
        i = j;
    }
    o << "static const unsigned short lcl_order[256] = {";
    for (int i = 0; i < 256; ++i) o << (i % 16 ? " " : "\n  ") << order[i] << ",";
    o << "\n};\nstatic const LclCollRow lcl_rows[256] = {";
    for (int b = 0; b < 256; ++b) {
        auto it = d.chars.find(uint32_t(b));
        unsigned primary = it != d.chars.end() && !it->second.level[0].empty() ? it->second.level[0][0] : 0;
        o << "\n  {.weights = {.pair = {" << rank[b] << ", " << primary << "}}, .order_start = " << start[b]
          << ", .order_length = " << length[b] << "},";
    }
    o << "\n};\n";
    o << "static LclCollate lcl_collate = {\n  .header = LCL_HEADER(5), .strcoll = lcl_strcoll,"
         " .strxfrm = lcl_strxfrm,\n  .reserved1 = 1, .wc_min = 0, .wc_max = 255, .weight_min = 0,"
         " .weight_max = 255,\n  .char_table = lcl_rows, .order_table = lcl_order, .order_count = 256,\n};\n\n";
}

void write_categories(std::ostream &o, const Module &m) {
    const Values &nu = m.numeric, &mo = m.monetary, &ti = m.time, &me = m.messages;
    o << "static LclNumeric lcl_numeric = {\n  .header = LCL_HEADER(6), .decimal_point = "
      << c_string(str(nu, "decimal_point")) << ",\n  .thousands_sep = " << c_string(str(nu, "thousands_sep"))
      << ", .grouping = " << c_string(grouping(nu, "grouping")) << ",\n};\n";
    o << "static LclMonetary lcl_monetary = {\n  .header = LCL_HEADER(7),\n"
      << "  .int_curr_symbol = " << c_string(str(mo, "int_curr_symbol")) << ",\n"
      << "  .currency_symbol = " << c_string(str(mo, "currency_symbol")) << ",\n"
      << "  .mon_decimal_point = " << c_string(str(mo, "mon_decimal_point")) << ",\n"
      << "  .mon_thousands_sep = " << c_string(str(mo, "mon_thousands_sep")) << ",\n"
      << "  .mon_grouping = " << c_string(grouping(mo, "mon_grouping")) << ",\n"
      << "  .positive_sign = " << c_string(str(mo, "positive_sign")) << ",\n"
      << "  .negative_sign = " << c_string(str(mo, "negative_sign")) << ",\n";
    static const char *const kChars[] = {"int_frac_digits", "frac_digits", "p_cs_precedes", "p_sep_by_space",
                                         "n_cs_precedes", "n_sep_by_space", "p_sign_posn", "n_sign_posn"};
    for (const char *k : kChars) o << "  ." << k << " = " << char_field(num(mo, k, -1)) << ",\n";
    o << "  .debit_sign = \"\", .credit_sign = \"\", .left_parenthesis = \"\", .right_parenthesis = \"\",\n};\n";
    o << "static LclMessages lcl_messages = {\n  .header = LCL_HEADER(9), .yesexpr = " << c_string(str(me, "yesexpr"))
      << ",\n  .noexpr = " << c_string(str(me, "noexpr")) << ",\n};\n";
    // Time names, the DtConv record and the alternative digits.
    auto alt = ti.strings.find("alt_digits");
    size_t alt_count = alt == ti.strings.end() ? 0 : alt->second.size();
    if (alt_count) o << "static const char *const lcl_alt_digits[] = {" << names(ti, "alt_digits", alt_count) << "};\n";
    o << "#define T(s) ((char *)(s))\nstatic LclDtConv lcl_dtconv = {\n";
    auto tlist = [&](const char *key, size_t count) {
        std::string s = "{";
        auto it = ti.strings.find(key);
        for (size_t i = 0; i < count; ++i)
            s += std::string(i ? ", " : "") + "T(" + c_string(it != ti.strings.end() && i < it->second.size() ? it->second[i] : "") + ")";
        return s + "}";
    };
    o << "  " << tlist("abmon", 12) << ",\n  " << tlist("mon", 12) << ",\n  " << tlist("abday", 7) << ",\n  "
      << tlist("day", 7) << ",\n  T(" << c_string(str(ti, "d_t_fmt")) << "), T(" << c_string(str(ti, "d_fmt"))
      << "), T(" << c_string(str(ti, "t_fmt")) << "),\n  T(" << c_string(str(ti, "am_pm", 0)) << "), T("
      << c_string(str(ti, "am_pm", 1)) << "), T(" << c_string(str(ti, "t_fmt_ampm")) << "),\n};\n#undef T\n";
    o << "static LclTime lcl_time = {\n  .header = LCL_HEADER(8),\n"
      << "  .d_fmt = " << c_string(str(ti, "d_fmt")) << ", .t_fmt = " << c_string(str(ti, "t_fmt")) << ",\n"
      << "  .d_t_fmt = " << c_string(str(ti, "d_t_fmt")) << ", .t_fmt_ampm = " << c_string(str(ti, "t_fmt_ampm")) << ",\n"
      << "  .abday = {" << names(ti, "abday", 7) << "},\n  .day = {" << names(ti, "day", 7) << "},\n"
      << "  .abmon = {" << names(ti, "abmon", 12) << "},\n  .mon = {" << names(ti, "mon", 12) << "},\n"
      << "  .am_pm = {" << names(ti, "am_pm", 2) << "},\n"
      << "  .era = " << c_string(joined(ti, "era", ";")) << ", .era_year = \"\", .era_d_fmt = "
      << c_string(str(ti, "era_d_fmt")) << ",\n"
      << "  .alt_digits = " << (alt_count ? "lcl_alt_digits" : "0") << ", .alt_digit_count = " << alt_count << ",\n"
      << "  .dtconv = &lcl_dtconv,\n};\n";
}

}  // namespace

void write_module(const Module &m, const std::string &path) {
    std::ostringstream o;
    o << "/* Generated by localec from the locale and character-map sources; do not edit. */\n"
         "#include \"locale/module/lcl_module.h\"\n\n";
    o << "static LclCharmap lcl_charmap = {\n  .header = LCL_HEADER(3), .codeset = " << c_string(m.codeset)
      << ",\n  .mb_cur_max = " << m.charmap->mb_cur_max << ", .mb_cur_min = 1, .reserved = 1,\n};\n";
    write_ctype(o, m);
    write_collate(o, m);
    write_categories(o, m);
    o << "static struct lconv lcl_lconv;\n"
         "static void *lcl_current[10];\nstatic const short *lcl_ctype_var;\nstatic int lcl_mb_cur_max;\n"
         "static LclGlobals lcl_globals = {\n"
         "  &lcl_current[0], &lcl_current[1], &lcl_current[2], &lcl_current[3], &lcl_current[4],\n"
         "  &lcl_current[5], &lcl_current[6], &lcl_current[7], &lcl_current[8], &lcl_current[9],\n"
         "  &lcl_ctype_var, 0, 0, 0, 0, 0, 0, 0, &lcl_mb_cur_max,\n};\n"
         "static LclLocaleObject lcl_locale = {\n  .header = LCL_HEADER(2), .lconv = &lcl_lconv,\n"
         "  .charmap = &lcl_charmap, .collate = &lcl_collate, .ctype = &lcl_ctype,\n"
         "  .monetary = &lcl_monetary, .numeric = &lcl_numeric, .messages = &lcl_messages, .time = &lcl_time,\n};\n"
         "LCL_EXPORT LclLocaleObject *instantiate(LclServices *services, LclGlobals **globals_slot) {\n"
         "  (void)services;\n  if (globals_slot) *globals_slot = &lcl_globals;\n  return &lcl_locale;\n}\n";
    std::ofstream f(path, std::ios::binary);
    if (!f) fatal(path, "cannot write the module source");
    f << o.str();
    if (!f) fatal(path, "write failed");
}

}  // namespace localec
