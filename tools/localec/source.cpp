// Reading locale sources and character maps: logical lines and tokens, the
// comment and escape characters, the character map, and copy resolution.
#include "localec.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace localec {

// Ends the process with status 1, so the code after a failed check relies on that check having
// held. main reads every source and the character map before write_module, so an error raised
// while reading leaves the output file untouched.
void fatal(const std::string &where, const std::string &what) {
    fprintf(stderr, "%s: error: %s\n", where.c_str(), what.c_str());
    exit(1);
}

void warn(const std::string &where, const std::string &what) {
    fprintf(stderr, "%s: warning: %s\n", where.c_str(), what.c_str());
}

// Accepts U followed by four to eight hex digits of either case: "U00E9" gives 0xE9, while "U41"
// and "Uacute" are refused. *ucs is written only on success, so a caller must test the result
// before using it.
bool ucs_of(const std::string &name, uint32_t *ucs) {
    if (name.size() < 5 || name[0] != 'U') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        char c = name[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
              : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        // The ninth digit is refused here, which keeps v within 32 bits.
        if (d < 0 || i > 8) return false;
        v = v * 16 + uint32_t(d);
    }
    *ucs = v;
    return true;
}

namespace {

std::string where_of(const std::string &path, int line) { return path + ":" + std::to_string(line); }

// Decode one UTF-8 character at s[i]; advances i.  Malformed bytes stand
// for themselves.
uint32_t utf8_at(const std::string &s, size_t &i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte promises. A stray continuation byte gets
    // 0 and so counts as a character of its own, as does a sequence cut off by the end of the
    // text.
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (n == 0 || i + size_t(n) >= s.size()) {
        ++i;
        return c;
    }
    // The mask drops the length marker of the lead byte, five payload bits remaining for n = 1,
    // four for 2 and three for 3. For C3 A9 this leaves 3, and the loop makes (3 << 6) | 0x29 =
    // 0xE9.
    uint32_t v = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((t & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the next call looks at the offending byte afresh
            // instead of swallowing it.
            ++i;
            return c;
        }
        v = (v << 6) | (t & 0x3F);
    }
    i += size_t(n) + 1;
    return v;
}

// The lexical state of one source file. Each read_source call starts from these defaults, so a
// copied source does not inherit the characters set by the source that copies it.
struct Lexer {
    std::string path;
    char comment = '#';
    char escape = '\\';
};

// Tokens of one logical line.
std::vector<Token> tokenize(const Lexer &lx, const std::string &text, const std::string &where) {
    std::vector<Token> out;
    size_t i = 0, n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        // Tested only between tokens, so a comment character inside a word, a string or a symbolic
        // name is ordinary text.
        if (c == lx.comment) break;
        if (c == ';') { out.push_back({Tok::Semi, ";", {}, {}}); ++i; continue; }
        if (c == ',') { out.push_back({Tok::Comma, ",", {}, {}}); ++i; continue; }
        if (c == '(') { out.push_back({Tok::LParen, "(", {}, {}}); ++i; continue; }
        if (c == ')') { out.push_back({Tok::RParen, ")", {}, {}}); ++i; continue; }
        if (c == '<') {
            std::string name;
            ++i;
            while (i < n && text[i] != '>') {
                // An escaped character joins the name literally, which is how a name can contain
                // '>': with '/' as the escape character, "</>>" is the symbol ">".
                if (text[i] == lx.escape && i + 1 < n) ++i;
                name += text[i++];
            }
            if (i >= n) fatal(where, "unterminated symbolic name <" + name);
            ++i;
            out.push_back({Tok::Symbol, name, {}, {}});
            continue;
        }
        if (c == '"') {
            Token t{Tok::String, "", {}, {}};
            ++i;
            while (i < n && text[i] != '"') {
                if (text[i] == '<') {
                    size_t end = text.find('>', i);
                    if (end == std::string::npos) fatal(where, "unterminated symbolic name in string");
                    std::string name = text.substr(i + 1, end - i - 1);
                    uint32_t u;
                    // A name without a numeric value goes into syms alone, so chars can be shorter
                    // than syms and the two must not be indexed in parallel.
                    if (ucs_of(name, &u)) t.chars.push_back(u);
                    t.syms.push_back(name);
                    i = end + 1;
                } else if (text[i] == lx.escape && i + 1 < n) {
                    // An escaped character is kept in syms as a one-character name, not in the
                    // Uxxxx form that an unescaped one gets below. It also loses its special
                    // meaning, so an escaped quote does not end the string.
                    t.chars.push_back(static_cast<unsigned char>(text[i + 1]));
                    t.syms.push_back(std::string(1, text[i + 1]));
                    i += 2;
                } else {
                    uint32_t u = utf8_at(text, i);
                    t.chars.push_back(u);
                    char buf[16];
                    // A plain character is named by its value, so 'A' becomes "U0041" and matches
                    // the same character written as <U0041>.
                    snprintf(buf, sizeof buf, "U%04X", u);
                    t.syms.push_back(buf);
                }
            }
            if (i >= n) fatal(where, "unterminated string");
            ++i;
            // The text of a String token is just this mark; the contents are in chars and syms.
            t.text = "\"";
            out.push_back(t);
            continue;
        }
        std::string word;
        // '<' ends a word, so "<U0041>..<U005A>" yields three tokens: a symbol, the word ".." and
        // another symbol.
        while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != ';' && text[i] != ',' &&
               text[i] != '(' && text[i] != ')' && text[i] != '"' && text[i] != '<' && text[i] != '\r') {
            if (text[i] == lx.comment && word.empty()) break;
            word += text[i++];
        }
        if (word.empty()) break;
        // A character written as itself (raw UTF-8) is a symbol of its value.
        unsigned char w0 = static_cast<unsigned char>(word[0]);
        if (w0 >= 0x80) {
            size_t k = 0;
            uint32_t u = utf8_at(word, k);
            char buf[16];
            snprintf(buf, sizeof buf, "U%04X", u);
            out.push_back({Tok::Symbol, buf, {}, {}});
            continue;
        }
        out.push_back({Tok::Word, word, {}, {}});
    }
    return out;
}

}  // namespace

std::vector<Line> read_source(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fatal(path, "cannot open the file");
    Lexer lx;
    lx.path = path;
    std::vector<Line> lines;
    std::string phys, logical;
    int number = 0, start = 0;
    while (std::getline(in, phys)) {
        ++number;
        if (!phys.empty() && phys.back() == '\r') phys.pop_back();
        // Errors in a continued line are reported at the physical line where it began.
        if (logical.empty()) start = number;
        // The directives that set the two characters apply from the next line.
        if (logical.empty()) {
            size_t b = phys.find_first_not_of(" \t");
            std::string t = b == std::string::npos ? "" : phys.substr(b);
            if (t.rfind("comment_char", 0) == 0 || t.rfind("escape_char", 0) == 0) {
                std::istringstream ss(t);
                std::string kw, v;
                ss >> kw >> v;
                if (v.size() != 1) fatal(where_of(path, number), "expected one character after " + kw);
                (kw == "comment_char" ? lx.comment : lx.escape) = v[0];
                continue;
            }
            // Whole-line comments go before the continuation test, so one that ends in the escape
            // character does not absorb the line after it.
            if (!t.empty() && t[0] == lx.comment) continue;
        }
        if (!phys.empty() && phys.back() == lx.escape) {
            // A continuation only when the escape character is not itself escaped.
            size_t k = phys.size() - 1, run = 0;
            // Counts the escape characters that end the line. An even run is made of escaped pairs
            // and ends the logical line; an odd run has one left over that continues it. The break
            // at k == 0 stops the unsigned index from wrapping.
            while (k < phys.size() && phys[k] == lx.escape) { ++run; if (k == 0) break; --k; }
            if (run % 2 == 1) {
                // Only the final escape character is dropped. The next line is appended as it
                // stands, so its leading blanks end up in a string that spans the break.
                logical += phys.substr(0, phys.size() - 1);
                continue;
            }
        }
        logical += phys;
        std::string where = where_of(path, start);
        std::vector<Token> toks = tokenize(lx, logical, where);
        logical.clear();
        // Lines without tokens are dropped, so every Line has at least one. category_lines and
        // read_locale read tokens[0] without a check and depend on this.
        if (!toks.empty()) lines.push_back({where, std::move(toks)});
    }
    // The file ended on a continuation, and what has been collected still counts as a line.
    if (!logical.empty()) {
        std::string where = where_of(path, start);
        std::vector<Token> toks = tokenize(lx, logical, where);
        if (!toks.empty()) lines.push_back({where, std::move(toks)});
    }
    return lines;
}

// ---- character map ----------------------------------------------------------------

namespace {

// Bytes written as /xHH (or /dDDD, /oOOO) sequences.
bool parse_bytes(const std::string &s, char escape, std::string *out) {
    // Each round decodes one byte: "/xA4/xA2" with '/' as the escape character gives the two bytes
    // A4 A2. Anything between sequences, a digit outside the base, a value above 255 or an empty
    // result makes the whole field invalid.
    size_t i = 0;
    out->clear();
    while (i < s.size()) {
        if (s[i] != escape || i + 2 > s.size()) return false;
        char kind = s[i + 1];
        int base = kind == 'x' ? 16 : kind == 'd' ? 10 : kind == 'o' ? 8 : 0;
        if (!base) return false;
        i += 2;
        size_t j = i;
        unsigned v = 0;
        // At most two hex digits, or three decimal or octal ones, belong to a byte; a further
        // digit is then refused as a missing escape character.
        while (j < s.size() && s[j] != escape && j - i < (base == 16 ? 2u : 3u)) {
            char c = s[j];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
            if (d >= base) return false;
            v = v * unsigned(base) + unsigned(d);
            ++j;
        }
        if (j == i || v > 255) return false;
        *out += char(v);
        i = j;
    }
    return !out->empty();
}

}  // namespace

Charmap read_charmap(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fatal(path, "cannot open the character map");
    Charmap cm;
    char escape = '\\', comment = '#';
    bool body = false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = where_of(path, number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ss(line);
        std::string a, b, c;
        ss >> a;
        if (a.empty() || a[0] == comment) continue;
        // Before CHARMAP come the header settings. The escape and comment characters set there
        // govern the lines that follow, including the byte sequences of the body.
        if (!body) {
            ss >> b;
            if (a == "<code_set_name>") cm.name = b;
            else if (a == "<mb_cur_max>") cm.mb_cur_max = atoi(b.c_str());
            else if (a == "<escape_char>" && b.size() == 1) escape = b[0];
            else if (a == "<comment_char>" && b.size() == 1) comment = b[0];
            else if (a == "CHARMAP") body = true;
            continue;
        }
        if (a == "END") break;
        ss >> b;
        if (a.size() < 3 || a[0] != '<') fatal(where, "expected a symbolic name, found \"" + a + "\"");
        std::string bytes;
        // <Uxxxx>..<Uyyyy> /xHH: a run of consecutive values and byte sequences.
        size_t dots = a.find("..");
        std::string first = dots == std::string::npos ? a : a.substr(0, dots);
        std::string last = dots == std::string::npos ? a : a.substr(dots + 2);
        uint32_t u0, u1;
        if (!ucs_of(first.substr(1, first.size() - 2), &u0)) continue;  // names without a value
        if (!ucs_of(last.substr(1, last.size() - 2), &u1) || u1 < u0) fatal(where, "bad range " + a);
        if (!parse_bytes(b, escape, &bytes)) fatal(where, "bad byte sequence \"" + b + "\"");
        for (uint32_t u = u0; u <= u1; ++u) {
            // The first entry wins in each direction separately. A character listed twice keeps
            // its first bytes, and bytes shared by two characters decode to the one listed first.
            if (!cm.to_bytes.count(u)) cm.to_bytes[u] = bytes;
            if (!cm.to_ucs.count(bytes)) cm.to_ucs[bytes] = u;
            if (bytes.size() == 2) cm.lead[static_cast<unsigned char>(bytes[0])] = true;
            if (u < u1) {
                // the next sequence: the last byte counts up
                size_t k = bytes.size() - 1;
                // For "<U0041>..<U0043> /x41" the three characters get 41, 42 and 43. Only the
                // last byte changes; there is no carry into the byte before it.
                bytes[k] = char(static_cast<unsigned char>(bytes[k]) + 1);
            }
        }
    }
    if (!body) fatal(path, "no CHARMAP section");
    if (cm.name.empty()) fatal(path, "no <code_set_name>");
    return cm;
}

// Packs a sequence into one number with the first byte high: A4 A2 becomes 0xA4 * 256 + 0xA2 =
// 0xA4A2. Empty sequences and those over two bytes fail and leave *wc alone.
bool wide_of(const std::string &bytes, uint32_t *wc) {
    if (bytes.size() == 1) *wc = static_cast<unsigned char>(bytes[0]);
    else if (bytes.size() == 2)
        *wc = uint32_t(static_cast<unsigned char>(bytes[0])) * 256 + static_cast<unsigned char>(bytes[1]);
    else return false;
    return true;
}

namespace {
// Appends the character's own bytes, or leaves *out unchanged and fails when it has none or more
// than two, the same limit as in wide_of.
bool direct(const Charmap &cm, uint32_t u, std::string *out) {
    auto it = cm.to_bytes.find(u);
    if (it == cm.to_bytes.end() || it->second.size() > 2) return false;
    *out += it->second;
    return true;
}
}  // namespace

// Tries the character itself, then its transliterations, then '?'. missing may be null; otherwise
// it is increased, not reset, so one counter can run over several calls.
std::string encode(const Charmap &cm, const std::vector<uint32_t> &text, int *missing) {
    std::string out;
    for (uint32_t u : text) {
        if (direct(cm, u, &out)) continue;
        bool done = false;
        auto tr = cm.translit.find(u);
        if (tr != cm.translit.end()) {
            // Alternatives are tried in order and the first that encodes completely is used. Their
            // characters go through direct, so they are not transliterated in turn.
            for (const std::vector<uint32_t> &alt : tr->second) {
                // Collected apart from out, so an alternative that fails halfway leaves no bytes
                // behind.
                std::string bytes;
                bool ok = true;
                for (uint32_t a : alt) ok = ok && direct(cm, a, &bytes);
                if (ok) {
                    out += bytes;
                    done = true;
                    break;
                }
            }
        }
        if (!done) {
            out += '?';
            if (missing) ++*missing;
        }
    }
    return out;
}

// ---- locale sources and copy -------------------------------------------------------

std::string find_source(const std::string &name, const std::vector<std::string> &dirs) {
    // A name with a slash is taken as a path and bypasses dirs. It is not checked here;
    // read_source reports it if it cannot be opened.
    if (name.find('/') != std::string::npos) return name;
    // The first directory with a readable file wins. main puts the directory of SOURCE last, so
    // the -I directories take precedence.
    for (const std::string &d : dirs) {
        std::string p = d + "/" + name;
        std::ifstream f(p);
        if (f) return p;
    }
    return "";
}

std::vector<Line> category_lines(const std::string &path, const std::string &category,
                                 const std::vector<std::string> &dirs, int depth) {
    // Stops sources that copy each other in a circle, which would otherwise recurse without end.
    if (depth > 16) fatal(path, "copy nested too deeply");
    std::vector<Line> all = read_source(path);
    std::vector<Line> out;
    bool inside = false, found = false;
    for (const Line &l : all) {
        const Token &t0 = l.tokens[0];
        if (!inside) {
            if (t0.kind == Tok::Word && t0.text == category) inside = found = true;
            continue;
        }
        if (t0.kind == Tok::Word && t0.text == "END") {
            inside = false;
            continue;
        }
        if (t0.kind == Tok::Word && t0.text == "copy") {
            if (l.tokens.size() < 2 || l.tokens[1].kind != Tok::String)
                fatal(l.where, "copy needs a quoted source name");
            std::string name;
            // The name comes from chars because the text of a String token is only its quote mark.
            for (uint32_t u : l.tokens[1].chars) name += char(u);
            std::string p = find_source(name, dirs);
            if (p.empty()) fatal(l.where, "cannot find the source \"" + name + "\" to copy");
            std::vector<Line> sub = category_lines(p, category, dirs, depth + 1);
            // The copied lines take the place of the directive, so lines before and after it keep
            // their order around them. Each still carries its own file and line for error
            // messages.
            out.insert(out.end(), sub.begin(), sub.end());
            continue;
        }
        out.push_back(l);
    }
    // Fatal only for a copied source. At depth 0 read_locale has already made sure that the
    // category is there.
    if (!found && depth > 0) fatal(path, "no " + category + " category to copy");
    return out;
}

LocaleSource read_locale(const std::string &path, const std::vector<std::string> &dirs) {
    LocaleSource src;
    static const char *const kCategories[] = {"LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_NUMERIC",
                                              "LC_MONETARY", "LC_MESSAGES"};
    std::vector<Line> all = read_source(path);
    for (const char *c : kCategories) {
        bool present = false;
        for (const Line &l : all)
            if (l.tokens[0].kind == Tok::Word && l.tokens[0].text == c) present = true;
        Category cat;
        cat.present = present;
        if (present) cat.lines = category_lines(path, c, dirs, 0);
        // Stored even when absent, with present false and no lines, so all six names have an
        // entry.
        src.categories[c] = std::move(cat);
    }
    return src;
}

}  // namespace localec
