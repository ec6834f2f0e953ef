// The data categories: keyword values of LC_NUMERIC, LC_MONETARY, LC_TIME
// and LC_MESSAGES, and the character classes and case maps of LC_CTYPE.
#include "localec.h"

#include <cstdlib>
#include <set>

namespace localec {

// Turns each line into a keyword with its values, strings and numbers going to separate maps. A
// later line with the same keyword replaces the earlier values of that kind.
Values compile_values(const Charmap &cm, const Category &cat, const std::string &category) {
    Values v;
    for (const Line &l : cat.lines) {
        const Token &kw = l.tokens[0];
        if (kw.kind != Tok::Word) fatal(l.where, "expected a keyword in " + category);
        std::vector<std::string> strs;
        std::vector<int> nums;
        // True at the start and after each ";", which enforces that values and separators
        // alternate. It is not tested after the loop, so a trailing ";" is accepted.
        bool expect_value = true;
        for (size_t i = 1; i < l.tokens.size(); ++i) {
            const Token &t = l.tokens[i];
            if (t.kind == Tok::Semi) {
                if (expect_value) fatal(l.where, "missing value before \";\" in " + kw.text);
                expect_value = true;
                continue;
            }
            if (!expect_value) fatal(l.where, "expected \";\" between the values of " + kw.text);
            expect_value = false;
            if (t.kind == Tok::String) {
                int missing = 0;
                strs.push_back(encode(cm, t.chars, &missing));
                if (missing) warn(l.where, kw.text + ": " + std::to_string(missing) +
                                               " character(s) not in " + cm.name + " written as \"?\"");
            } else if (t.kind == Tok::Word) {
                char *end;
                long n = strtol(t.text.c_str(), &end, 10);
                // strtol stops at the first character it cannot use, so anything left over, as in
                // "12x", makes the word invalid.
                if (*end) fatal(l.where, "bad number \"" + t.text + "\" for " + kw.text);
                nums.push_back(int(n));
            } else if (t.kind == Tok::Symbol) {
                uint32_t u;
                if (!ucs_of(t.text, &u)) fatal(l.where, "unknown symbol <" + t.text + ">");
                // A bare symbol becomes a string of one character. No counter is passed, so unlike
                // a quoted string it gives no warning when the charmap lacks it.
                strs.push_back(encode(cm, {u}, nullptr));
            } else {
                fatal(l.where, "unexpected \"" + t.text + "\" in " + kw.text);
            }
        }
        if (!strs.empty()) v.strings[kw.text] = strs;
        if (!nums.empty()) v.numbers[kw.text] = nums;
        if (strs.empty() && nums.empty() && l.tokens.size() == 1)
            fatal(l.where, "keyword " + kw.text + " without a value");
    }
    return v;
}

// ---- LC_CTYPE -----------------------------------------------------------------------

namespace {

struct ClassBit {
    const char *name;
    uint16_t bit;
};
// compile_ctype matches keywords against these names and ORs the bits of all classes a character
// belongs to. Bits 0x0800 and 0x0004 are absent because they are derived there.
const ClassBit kClasses[] = {
    {"upper", 0x0080}, {"lower", 0x0040}, {"alpha", 0x0100}, {"digit", 0x0002},
    {"space", 0x0008}, {"cntrl", 0x0020}, {"punct", 0x0010}, {"graph", 0x0200},
    {"print", 0x0400}, {"xdigit", 0x0001}, {"blank", 0x1000},
};

// The members of a class list: symbols, ranges a..b and stepped ranges
// a..(n)..b.
std::set<uint32_t> members_of(const Line &l) {
    std::set<uint32_t> out;
    const std::vector<Token> &t = l.tokens;
    // The last symbol seen, which becomes the start of a range if ".." follows. It is already in
    // the set by then.
    uint32_t prev = 0;
    bool have_prev = false;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind == Tok::Semi) continue;
        if (t[i].kind == Tok::Word && t[i].text == ".." && have_prev) {
            uint32_t step = 1;
            size_t j = i + 1;
            if (j + 3 < t.size() && t[j].kind == Tok::LParen) {
                step = uint32_t(atoi(t[j + 1].text.c_str()));
                j += 3;  // ( n ) ..
                if (step == 0) fatal(l.where, "range step 0");
            }
            uint32_t last;
            if (j >= t.size() || t[j].kind != Tok::Symbol || !ucs_of(t[j].text, &last))
                fatal(l.where, "range without an end");
            // Both ends are included, and a range whose end lies below its start adds nothing
            // beyond the start itself.
            for (uint32_t u = prev; u <= last; u += step) out.insert(u);
            i = j;
            // The end of one range cannot start another, so a..b..c stops with the "range without
            // a start" error.
            have_prev = false;
            continue;
        }
        if (t[i].kind == Tok::Symbol) {
            uint32_t u;
            if (!ucs_of(t[i].text, &u)) fatal(l.where, "unknown symbol <" + t[i].text + ">");
            out.insert(u);
            prev = u;
            have_prev = true;
            continue;
        }
        if (t[i].kind == Tok::Word && t[i].text == "..") fatal(l.where, "range without a start");
    }
    return out;
}

// (<a>,<b>);(<c>,<d>) pairs.
std::map<uint32_t, uint32_t> pairs_of(const Line &l) {
    std::map<uint32_t, uint32_t> out;
    const std::vector<Token> &t = l.tokens;
    for (size_t i = 1; i + 4 < t.size() + 1; ++i) {
        if (t[i].kind != Tok::LParen) continue;
        uint32_t a, b;
        // The length test comes first so that the four tokens after the parenthesis exist before
        // they are read.
        if (i + 4 >= t.size() || t[i + 1].kind != Tok::Symbol || t[i + 2].kind != Tok::Comma ||
            t[i + 3].kind != Tok::Symbol || t[i + 4].kind != Tok::RParen ||
            !ucs_of(t[i + 1].text, &a) || !ucs_of(t[i + 3].text, &b))
            fatal(l.where, "expected (<from>,<to>) pairs");
        // A source character given twice keeps its last target.
        out[a] = b;
        // Lands on the closing parenthesis, and the loop's ++i then steps past it.
        i += 4;
    }
    return out;
}

}  // namespace

namespace {

// The translit_start .. translit_end entries of some lines; included files
// are read after the lines themselves, so the including file's entries win.
void translit_lines(Charmap &cm, const std::vector<Line> &lines, const std::vector<std::string> &dirs, int depth) {
    // Bounds the nesting of includes, so files that include each other end quietly instead of
    // recursing forever.
    if (depth > 8) return;
    // Starts false for every file, so an included file contributes only what stands between its
    // own translit_start and translit_end.
    bool inside = false;
    std::vector<std::string> includes;
    for (const Line &l : lines) {
        const Token &t0 = l.tokens[0];
        if (t0.kind == Tok::Word && t0.text == "translit_start") { inside = true; continue; }
        if (t0.kind == Tok::Word && t0.text == "translit_end") { inside = false; continue; }
        if (!inside) continue;
        if (t0.kind == Tok::Word && t0.text == "include") {
            if (l.tokens.size() >= 2 && l.tokens[1].kind == Tok::String) {
                std::string name;
                for (uint32_t u : l.tokens[1].chars) name += char(u);
                includes.push_back(name);
            }
            continue;
        }
        uint32_t key;
        if (t0.kind != Tok::Symbol || !ucs_of(t0.text, &key)) continue;
        if (l.tokens.size() < 2 || l.tokens[1].kind == Tok::Symbol) {
            // <a><b> keys (sequences) are not kept; <a> <b> is one alternative.
            if (l.tokens.size() >= 2 && l.tokens[1].kind == Tok::Symbol && l.tokens.size() == 2) {
                uint32_t v;
                // One alternative made of one character, kept only if the key has no entry yet.
                if (ucs_of(l.tokens[1].text, &v) && !cm.translit.count(key)) cm.translit[key] = {{v}};
            }
            if (l.tokens.size() < 2 || l.tokens.size() == 2) continue;
        }
        // Each ";" opens a new alternative, while strings and symbols append to the current one:
        // "AE";<A> gives {{A, E}, {A}}.
        std::vector<std::vector<uint32_t>> alts(1);
        for (size_t i = 1; i < l.tokens.size(); ++i) {
            const Token &t = l.tokens[i];
            uint32_t v;
            if (t.kind == Tok::Semi) alts.emplace_back();
            else if (t.kind == Tok::String) alts.back().insert(alts.back().end(), t.chars.begin(), t.chars.end());
            else if (t.kind == Tok::Symbol && ucs_of(t.text, &v)) alts.back().push_back(v);
        }
        // The first entry for a key wins. The order of reading therefore decides priority, and
        // includes must stay after the loop.
        if (!cm.translit.count(key)) cm.translit[key] = alts;
    }
    for (const std::string &name : includes) {
        std::string p = find_source(name, dirs);
        // An include that cannot be found is skipped without a message.
        if (p.empty()) continue;
        translit_lines(cm, category_lines(p, "LC_CTYPE", dirs, 1), dirs, depth + 1);
    }
}

}  // namespace

// Adds to cm.translit without clearing it, so entries already present take precedence over those
// of this category.
void compile_translit(Charmap &cm, const Category &cat, const std::vector<std::string> &dirs) {
    translit_lines(cm, cat.lines, dirs, 0);
}

// Works in two steps: the lines are first gathered into sets and maps keyed by code point, then
// each single byte is translated through the charmap and looked up in them.
CtypeData compile_ctype(const Charmap &cm, const Category &cat, const std::vector<std::string> &) {
    CtypeData d;
    std::map<std::string, std::set<uint32_t>> classes;
    std::map<uint32_t, uint32_t> toupper, tolower;
    bool translit = false;
    for (const Line &l : cat.lines) {
        const Token &kw = l.tokens[0];
        if (kw.kind == Tok::Word && kw.text == "translit_start") { translit = true; continue; }
        if (kw.kind == Tok::Word && kw.text == "translit_end") { translit = false; continue; }
        // Transliteration lines share this category but are handled by compile_translit, so they
        // are skipped here.
        if (translit || kw.kind != Tok::Word) continue;
        // A second toupper or tolower line replaces the first, whereas repeated class lines are
        // merged below.
        if (kw.text == "toupper") toupper = pairs_of(l);
        else if (kw.text == "tolower") tolower = pairs_of(l);
        else {
            for (const ClassBit &c : kClasses)
                if (kw.text == c.name) {
                    std::set<uint32_t> m = members_of(l);
                    classes[c.name].insert(m.begin(), m.end());
                }
        }
    }
    // Identity is the default, so a byte without a usable case partner maps to itself.
    for (int b = 0; b < 256; ++b) d.upper[b] = d.lower[b] = uint8_t(b);
    for (int b = 0; b < 256; ++b) {
        auto it = cm.to_ucs.find(std::string(1, char(b)));
        // Bytes that are no character on their own, or that begin a multibyte sequence, keep just
        // the identity mapping.
        if (it == cm.to_ucs.end() || cm.lead[b]) continue;
        uint32_t u = it->second;
        uint16_t bits = 0;
        for (const ClassBit &c : kClasses)
            if (classes[c.name].count(u)) bits |= c.bit;
        // Derived from alpha or digit, so the source need not list it: a letter in upper and alpha
        // has 0x0180 and becomes 0x0980.
        if (bits & (0x0100 | 0x0002)) bits |= 0x0800;  // alnum
        if (u == 0x20) bits |= 0x0004;
        d.bits[b] = bits;
        // Pass 0 fills d.upper from toupper, pass 1 fills d.lower from tolower.
        for (int pass = 0; pass < 2; ++pass) {
            const auto &map = pass ? tolower : toupper;
            auto m = map.find(u);
            if (m == map.end()) continue;
            auto to = cm.to_bytes.find(m->second);
            // The tables hold one byte per entry, so a partner that is missing from the charmap or
            // needs several bytes is ignored. In ISO 8859-1, U+00FF has its capital at U+0178,
            // outside the set, and stays 0xFF.
            if (to != cm.to_bytes.end() && to->second.size() == 1)
                (pass ? d.lower : d.upper)[b] = static_cast<unsigned char>(to->second[0]);
        }
    }
    return d;
}

}  // namespace localec
