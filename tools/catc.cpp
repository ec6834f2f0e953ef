// catc: the message catalog compiler.
//
//   catc [-o CATALOG] SOURCE...
//
// Reads gencat-style sources and writes one binary catalog:
//   $ text            a comment ("$" followed by a blank)
//   $set N [text]     the following messages belong to set N (1-65535)
//   $delset N         remove set N and its messages
//   $quote C          C (or nothing) quotes message texts
//   N text            message N (0-65535) of the current set; "N" alone
//                     removes the message
// Texts take \n \t \v \b \r \f \\ \ooo and the quote escaped; a line ending
// in \ continues on the next.  Messages before any $set go to set 1.
//
// The catalog: a 28-byte header (magic 505, number of sets, highest set
// number, 20 zero bytes), then for each set its number and message count
// and per message its number, text length and text offset (8 bytes), then
// the texts, each followed by a 0 byte; all little-endian.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &where, const std::string &what) {
    fprintf(stderr, "%s: error: %s\n", where.c_str(), what.c_str());
    exit(1);
}

bool number_of(const std::string &s, size_t &i, long max, long *out) {
    size_t start = i;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        if (v > max) return false;
        ++i;
    }
    *out = v;
    return i > start;
}

using Catalog = std::map<long, std::map<long, std::string>>;

// The text of a message from position i, with escapes and quotes.
std::string text_of(const std::string &line, size_t i, int quote, const std::string &where) {
    std::string out;
    bool quoted = quote >= 0 && i < line.size() && line[i] == char(quote);
    if (quoted) ++i;
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == char(quote)) {
            quoted = false;
            if (line.find_first_not_of(" \t", i + 1) != std::string::npos) fail(where, "text after the closing quote");
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= line.size()) fail(where, "lone \\ at the end of a message");
        char e = line[i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'b': out += '\b'; break;
        case 'r': out += '\r'; break;
        case 'f': out += '\f'; break;
        case '\\': out += '\\'; break;
        default:
            if (e >= '0' && e <= '7') {
                int v = 0, n = 0;
                while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') v = v * 8 + (line[i++] - '0'), ++n;
                --i;
                if (v == 0) fail(where, "a message cannot hold a 0 byte");
                out += char(v);
            } else if (quote >= 0 && e == char(quote)) {
                out += e;
            } else {
                out += e;
            }
        }
    }
    if (quoted) fail(where, "unterminated quoted message");
    return out;
}

void compile(const std::string &path, Catalog &cat) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot open the source");
    std::string phys, line;
    int number = 0, start = 0;
    long set = 1;
    int quote = -1;
    while (std::getline(in, phys)) {
        ++number;
        if (!phys.empty() && phys.back() == '\r') phys.pop_back();
        if (line.empty()) start = number;
        if (!phys.empty() && phys.back() == '\\' && (phys.size() < 2 || phys[phys.size() - 2] != '\\')) {
            line += phys.substr(0, phys.size() - 1);
            continue;
        }
        line += phys;
        std::string where = path + ":" + std::to_string(start);
        std::string l = line;
        line.clear();
        if (l.empty()) continue;
        if (l[0] == '$') {
            if (l.size() == 1 || l[1] == ' ' || l[1] == '\t') continue;
            size_t sp = l.find_first_of(" \t");
            std::string kw = l.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
            size_t i = sp == std::string::npos ? l.size() : l.find_first_not_of(" \t", sp);
            if (i == std::string::npos) i = l.size();
            if (kw == "set" || kw == "delset") {
                long n;
                if (!number_of(l, i, 65535, &n) || n < 1) fail(where, "$" + kw + " needs a set number from 1 to 65535");
                if (kw == "set") set = n;
                else cat.erase(n);
            } else if (kw == "quote") {
                quote = i < l.size() ? static_cast<unsigned char>(l[i]) : -1;
            } else {
                fail(where, "unknown directive $" + kw);
            }
            continue;
        }
        size_t i = 0;
        long msg;
        if (!number_of(l, i, 65535, &msg)) fail(where, "expected a message number from 0 to 65535");
        if (i < l.size() && l[i] != ' ' && l[i] != '\t') fail(where, "expected a blank after the message number");
        if (i >= l.size() || l.find_first_not_of(" \t", i) == std::string::npos) {
            cat[set].erase(msg);
            continue;
        }
        ++i;
        std::string text = text_of(l, i, quote, where);
        if (text.size() > 65535) fail(where, "message longer than 65535 bytes");
        cat[set][msg] = text;
    }
    if (!line.empty()) fail(path + ":" + std::to_string(start), "continued line at the end of the file");
}

void put16(std::string &o, uint32_t v) { o += char(v & 0xFF); o += char((v >> 8) & 0xFF); }
void put32(std::string &o, uint32_t v) { put16(o, v & 0xFFFF); put16(o, v >> 16); }

std::string image(const Catalog &cat) {
    uint32_t sets = 0, highest = 0;
    size_t dir = 28;
    for (const auto &[n, msgs] : cat) {
        if (msgs.empty()) continue;
        ++sets;
        highest = uint32_t(n);
        dir += 4 + 8 * msgs.size();
    }
    std::string o, texts;
    put32(o, 505);
    put16(o, sets);
    put16(o, highest);
    o.append(20, '\0');
    for (const auto &[n, msgs] : cat) {
        if (msgs.empty()) continue;
        put16(o, uint32_t(n));
        put16(o, uint32_t(msgs.size()));
        for (const auto &[m, t] : msgs) {
            put16(o, uint32_t(m));
            put16(o, uint32_t(t.size()));
            put32(o, uint32_t(dir + texts.size()));
            texts += t;
            texts += '\0';
        }
    }
    return o + texts;
}

}  // namespace

int main(int argc, char **argv) {
    std::string out = "a.cat";
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else sources.push_back(a);
    }
    if (sources.empty()) {
        fprintf(stderr, "usage: catc [-o CATALOG] SOURCE...\n");
        return 2;
    }
    Catalog cat;
    for (const std::string &s : sources) compile(s, cat);
    std::ofstream f(out, std::ios::binary);
    if (!f) fail(out, "cannot write the catalog");
    f << image(cat);
    if (!f) fail(out, "write failed");
    return 0;
}
