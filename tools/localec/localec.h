// localec.h - the locale compiler's shared declarations.
//
// localec reads a POSIX locale definition source and a character map and
// writes the C source of a locale module for that code set.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace localec {

// ---- diagnostics ------------------------------------------------------------
[[noreturn]] void fatal(const std::string &where, const std::string &what);
void warn(const std::string &where, const std::string &what);

// ---- tokens -------------------------------------------------------------------
enum class Tok { Symbol, String, Word, Semi, Comma, LParen, RParen };

struct Token {
    Tok kind;
    std::string text;             // Symbol: the name inside < >; Word: the word
    std::vector<uint32_t> chars;  // String: its characters (Unicode)
    std::vector<std::string> syms;// String: the symbol names it is made of, in order
};

struct Line {
    std::string where;            // file:line
    std::vector<Token> tokens;
};

// The logical lines of a source file, with its comment and escape characters.
std::vector<Line> read_source(const std::string &path);

// The Unicode value of a symbol name <Uxxxx> (or <Uxxxxxxxx>); false if it
// is not of that form.
bool ucs_of(const std::string &name, uint32_t *ucs);

// ---- character map ------------------------------------------------------------
struct Charmap {
    std::string name;                            // <code_set_name>
    int mb_cur_max = 1;
    std::map<uint32_t, std::string> to_bytes;    // Unicode -> bytes
    std::map<std::string, uint32_t> to_ucs;      // bytes -> Unicode
    bool lead[256] = {};                         // first bytes of two-byte characters
    // Replacements for characters outside the map, from LC_CTYPE's
    // transliteration tables: alternatives in order of preference.
    std::map<uint32_t, std::vector<std::vector<uint32_t>>> translit;
};
Charmap read_charmap(const std::string &path);
// The library's wide value of a character of the map (the byte, or
// lead * 256 + trail); false if the bytes are not one or two.
bool wide_of(const std::string &bytes, uint32_t *wc);
// Text in the code set; characters outside it become "?" (counted).
std::string encode(const Charmap &cm, const std::vector<uint32_t> &text, int *missing);

// ---- locale source --------------------------------------------------------------
// The lines of a category, with copy directives resolved (copied lines
// first, then the category's own).
struct Category {
    std::vector<Line> lines;
    bool present = false;
};

struct LocaleSource {
    std::map<std::string, Category> categories;  // by name (LC_TIME, ...)
};

// Read a locale source; "copy" names other sources in dirs.
LocaleSource read_locale(const std::string &path, const std::vector<std::string> &dirs);
std::string find_source(const std::string &name, const std::vector<std::string> &dirs);
// The lines of one category of a named source, copy resolved.
std::vector<Line> category_lines(const std::string &path, const std::string &category,
                                 const std::vector<std::string> &dirs, int depth);

// ---- compiled data -----------------------------------------------------------------
struct CtypeData {
    uint16_t bits[256] = {};
    uint8_t upper[256], lower[256];
};
// Read the transliteration tables of LC_CTYPE (and the files they include)
// into cm.translit.
void compile_translit(Charmap &cm, const Category &cat, const std::vector<std::string> &dirs);
CtypeData compile_ctype(const Charmap &cm, const Category &cat, const std::vector<std::string> &dirs);

constexpr int kLevels = 4;
struct CharWeights {
    std::vector<uint16_t> level[kLevels];
};
struct CollateData {
    // Per wide value of the map: its weights; weights are dense from 1.
    std::map<uint32_t, CharWeights> chars;
    uint16_t max_weight[kLevels] = {};   // per level; weights of a level are dense from 1
};
CollateData compile_collate(const Charmap &cm, const Category &cat, const std::vector<std::string> &dirs);

// Keyword values of the data categories.
struct Values {
    std::map<std::string, std::vector<std::string>> strings;  // keyword -> strings in the code set
    std::map<std::string, std::vector<int>> numbers;          // keyword -> numbers
};
Values compile_values(const Charmap &cm, const Category &cat, const std::string &category);

// ---- output --------------------------------------------------------------------------
struct Module {
    std::string codeset;         // the name the module gives its code set
    const Charmap *charmap;
    CtypeData ctype;
    CollateData collate;
    Values numeric, monetary, time, messages;
};
void write_module(const Module &m, const std::string &path);

}  // namespace localec
