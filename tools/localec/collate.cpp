// LC_COLLATE: the collation order of the source (collating symbols,
// character entries with their weights per level, reorder-after
// tailorings, ellipses, UNDEFINED) reduced to the characters of the map,
// with dense weights.
#include "localec.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <set>
#include <unordered_map>

namespace localec {

namespace {

// A weight as written: the names it refers to, or none (IGNORE).
using Weight = std::vector<std::string>;

// An IGNORE level and a level of an entry with no weights are both empty lists; has_weights tells
// them apart.
struct Entry {
    std::string name;              // the symbol or character name
    bool has_weights = false;
    Weight levels[kLevels];
    // Stays 0 until the whole order is read, since reordering can still move entries;
    // compile_collate then numbers the list from 1.
    uint32_t position = 0;
};

// The list is the order itself; the index finds entries by name. Iterators of a std::list survive
// changes to other entries, so index and after stay valid while entries move.
struct Order {
    std::list<Entry> entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
    bool reordering = false;
    std::list<Entry>::iterator after;   // insert after this one while reordering
    bool pending_range = false;
    uint32_t range_from = 0;
    std::string undefined;              // name of the UNDEFINED entry, if any

    // Keeps each name once: defining it again drops the old entry and puts the new one at the
    // current place, which is how a tailoring moves a character.
    void insert(Entry e) {
        auto old = index.find(e.name);
        if (old != index.end()) {
            // The entry that after points to is about to be erased, so the insertion point must
            // step back first or it would dangle.
            if (reordering && old->second == after) after = std::prev(after);
            entries.erase(old->second);
        }
        std::list<Entry>::iterator it;
        if (reordering) {
            it = entries.insert(std::next(after), std::move(e));
            // Keeps tailored lines in source order: x and y following reorder-after a give a, x,
            // y.
            after = it;
        } else {
            entries.push_back(std::move(e));
            it = std::prev(entries.end());
        }
        index[it->name] = it;
    }
};

// An empty result means the character is ignored at this level, and an empty part between two
// semicolons gives the same. An ellipsis becomes "=", which compile_collate resolves to the
// entry's own name.
Weight weight_of(const Line &l, const std::vector<Token> &toks) {
    Weight w;
    for (const Token &t : toks) {
        if (t.kind == Tok::Word && t.text == "IGNORE") return {};
        if (t.kind == Tok::Symbol) w.push_back(t.text);
        else if (t.kind == Tok::String) w.insert(w.end(), t.syms.begin(), t.syms.end());
        else if (t.kind == Tok::Word && (t.text == ".." || t.text == "...")) return {"="};
        else fatal(l.where, "bad weight \"" + t.text + "\"");
    }
    return w;
}

void entry_line(Order &o, const Line &l) {
    const std::vector<Token> &t = l.tokens;
    Entry e;
    e.name = t[0].text;
    std::vector<std::vector<Token>> parts(1);
    for (size_t k = 1; k < t.size(); ++k) {
        if (t[k].kind == Tok::Semi) parts.emplace_back();
        else parts.back().push_back(t[k]);
    }
    if (t.size() > 1) {
        if (parts.size() > size_t(kLevels)) fatal(l.where, "more than " + std::to_string(kLevels) + " weights");
        e.has_weights = true;
        for (size_t k = 0; k < parts.size(); ++k) e.levels[k] = weight_of(l, parts[k]);
        // Levels left out weigh as the entry itself: with two weights written, levels[2] and
        // levels[3] hold its own name.
        for (size_t k = parts.size(); k < size_t(kLevels); ++k) e.levels[k] = {e.name};
    }
    uint32_t u;
    // A range closes at the next entry whose name is a Unicode value. With U0041 before the
    // ellipsis and U0045 here, U0042 to U0044 go in first, without weights of their own.
    if (o.pending_range && ucs_of(e.name, &u)) {
        for (uint32_t v = o.range_from + 1; v < u; ++v) {
            char buf[16];
            snprintf(buf, sizeof buf, "U%04X", v);
            Entry r;
            r.name = buf;
            o.insert(r);
        }
        o.pending_range = false;
    }
    if (ucs_of(e.name, &u)) o.range_from = u;
    o.insert(std::move(e));
}

void read_order(Order &o, const Category &cat) {
    std::vector<bool> skipping;  // ifdef nesting: true while a branch is left out
    for (const Line &l : cat.lines) {
        const Token &t0 = l.tokens[0];
        bool skip = std::find(skipping.begin(), skipping.end(), true) != skipping.end();
        if (t0.kind == Tok::Word) {
            const std::string &w = t0.text;
            // Every name counts as not defined, so ifdef starts a skipped branch and ifndef a kept
            // one. These keywords come before the skip test so that nesting stays balanced inside
            // a skipped branch.
            if (w == "ifdef" || w == "ifndef") { skipping.push_back(w == "ifdef"); continue; }
            if (w == "else") {
                if (skipping.empty()) fatal(l.where, "else without ifdef");
                skipping.back() = !skipping.back();
                continue;
            }
            if (w == "endif") {
                if (skipping.empty()) fatal(l.where, "endif without ifdef");
                skipping.pop_back();
                continue;
            }
            if (skip) continue;
            if (w == "reorder-after") {
                if (l.tokens.size() < 2 || l.tokens[1].kind != Tok::Symbol)
                    fatal(l.where, "reorder-after needs a symbol");
                auto it = o.index.find(l.tokens[1].text);
                if (it == o.index.end()) fatal(l.where, "reorder-after unknown symbol <" + l.tokens[1].text + ">");
                o.reordering = true;
                o.after = it->second;
                continue;
            }
            if (w == "reorder-end") { o.reordering = false; continue; }
            if (w == "UNDEFINED") {
                Entry e;
                e.name = "UNDEFINED";
                o.undefined = e.name;
                o.insert(e);
                continue;
            }
            // Weights on the ellipsis line are dropped; entry_line fills the range when it meets
            // the end.
            if (w == ".." || w == "...") { o.pending_range = true; continue; }
            // collating-symbol, collating-element, script, order_start,
            // order_end, define, reorder-sections-*: nothing to keep.
            continue;
        }
        if (skip) continue;
        if (t0.kind != Tok::Symbol) fatal(l.where, "expected a collating entry");
        entry_line(o, l);
    }
    if (!skipping.empty()) fatal(cat.lines.empty() ? "LC_COLLATE" : cat.lines.back().where, "ifdef without endif");
}

}  // namespace

// Gives each character sparse 64-bit weights from entry positions, then replaces them by small
// consecutive numbers, which are known only once every character has been seen.
CollateData compile_collate(const Charmap &cm, const Category &cat, const std::vector<std::string> &) {
    Order o;
    read_order(o, cat);
    uint32_t pos = 0;
    for (Entry &e : o.entries) e.position = ++pos;
    uint32_t undefined_pos = o.undefined.empty() ? pos + 1 : o.index[o.undefined]->position;

    // Raw weights (positions) of every character of the map.
    struct Raw {
        uint32_t wc;
        // Entry position in the high 32 bits; the low 32 hold the Unicode value if the weight is
        // undefined, else 0. At undefined position 7, U+00E9 gets 7 << 32 | 0xE9, between
        // positions 7 and 8.
        std::vector<uint64_t> level[kLevels];
    };
    std::vector<Raw> raws;
    std::set<uint64_t> used[kLevels];
    for (const auto &[bytes, u] : cm.to_ucs) {
        uint32_t wc;
        if (!wide_of(bytes, &wc) || wc == 0) continue;
        char name[16];
        snprintf(name, sizeof name, "U%04X", u);
        Raw r;
        r.wc = wc;
        auto it = o.index.find(name);
        if (it == o.index.end()) {
            // Not in the order: after everything defined (or at UNDEFINED), by value.
            uint64_t w = (uint64_t(undefined_pos) << 32) | u;
            for (int k = 0; k < kLevels; ++k) r.level[k] = {w};
        } else {
            const Entry &e = *it->second;
            for (int k = 0; k < kLevels; ++k) {
                const Weight &w = e.has_weights ? e.levels[k] : Weight{e.name};
                for (const std::string &n : w) {
                    const std::string &ref = n == "=" ? e.name : n;
                    // A weight may name something the order lacks; it then counts as undefined,
                    // sorted by the character's own value.
                    auto f = o.index.find(ref);
                    uint64_t v = f != o.index.end() ? uint64_t(f->second->position) << 32
                                                    : (uint64_t(undefined_pos) << 32) | u;
                    r.level[k].push_back(v);
                }
            }
        }
        for (int k = 0; k < kLevels; ++k) used[k].insert(r.level[k].begin(), r.level[k].end());
        raws.push_back(std::move(r));
    }
    // Dense weights per level, in the order of the source.
    std::map<uint64_t, uint16_t> dense[kLevels];
    CollateData d;
    for (int k = 0; k < kLevels; ++k) {
        uint32_t next = 0;
        // The set iterates in ascending order, so 3 << 32, 9 << 32 and 9 << 32 | 0xE9 become 1, 2
        // and 3.
        for (uint64_t v : used[k]) {
            // The limit leaves room in 16 bits for max_weight + 1, which write_collate gives to
            // unknown characters; 0 stays free as the level separator in full_key.
            if (++next > 0xFFFD) fatal("LC_COLLATE", "too many distinct weights");
            dense[k][v] = uint16_t(next);
        }
        d.max_weight[k] = uint16_t(next);
    }
    for (const Raw &r : raws) {
        CharWeights cw;
        for (int k = 0; k < kLevels; ++k)
            for (uint64_t v : r.level[k]) cw.level[k].push_back(dense[k][v]);
        d.chars[r.wc] = std::move(cw);
    }
    return d;
}

}  // namespace localec
