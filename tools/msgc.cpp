// msgc - the message compiler: turns a message source (docs/messages.md)
// into a binary message file that the host message service reads.
//
//     msgc [-m MAX] SOURCE OUTPUT
//
// -m MAX rejects any text longer than MAX bytes.  A source line holds at
// most kLineMax bytes besides its line feed, and no NUL byte.  Errors name
// the source line; on any error no output file is left behind.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Message {
    uint32_t number;
    std::string text;
    int line;  // where it starts in the source
};

const char *g_source = "";
constexpr size_t kLineMax = 8192;

[[noreturn]] void fail(int line, const char *what, const char *detail = "") {
    if (line > 0) fprintf(stderr, "%s:%d: %s%s\n", g_source, line, what, detail);
    else fprintf(stderr, "msgc: %s%s\n", what, detail);
    exit(1);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Remove the line end, and trailing blanks and tabs.
void trim_end(std::string &s) {
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.pop_back();
}

// Append the text of one source line, resolving the escapes \n \r \t \s
// and \\; a backslash before anything else stands for itself.
void append_text(std::string &out, const char *p) {
    for (; *p; ++p) {
        if (*p != '\\') {
            out += *p;
            continue;
        }
        switch (p[1]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 's': out += ' '; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; continue;  // literal backslash; the next byte is read normally
        }
        ++p;
    }
}

// Read one line without its line feed into s; false at the end of the file.
// A NUL byte or a line past kLineMax bytes is an error of that line.
bool read_line(FILE *in, int line, std::string &s) {
    s.clear();
    int c;
    while ((c = getc(in)) != EOF && c != '\n') {
        if (c == 0) fail(line, "NUL byte in the line");
        if (s.size() == kLineMax) fail(line, "line too long (more than 8192 bytes)");
        s += char(c);
    }
    return c != EOF || !s.empty();
}

std::vector<Message> parse(FILE *in) {
    std::vector<Message> messages;
    bool open = false;  // the last line belonged to a message: continuations may follow
    std::string s;
    int line = 0;
    while (read_line(in, line + 1, s)) {
        ++line;
        trim_end(s);
        if (s.empty() || s[0] == '#') {
            open = false;
            continue;
        }
        const char *p = s.c_str();
        if (is_blank(*p)) {
            if (!open) fail(line, "continuation line without a message before it");
            while (is_blank(*p)) ++p;
            messages.back().text += ' ';
            append_text(messages.back().text, p);
            continue;
        }
        if (*p < '0' || *p > '9') fail(line, "expected a message number, a blank line or a comment");
        errno = 0;
        char *end;
        unsigned long long number = strtoull(p, &end, 10);
        if (errno || number > 0xFFFFFFFFull) fail(line, "message number out of range");
        if (*end && !is_blank(*end)) fail(line, "expected a blank after the message number");
        while (is_blank(*end)) ++end;
        Message m{uint32_t(number), std::string(), line};
        append_text(m.text, end);
        messages.push_back(std::move(m));
        open = true;
    }
    if (ferror(in)) fail(0, "cannot read ", g_source);
    return messages;
}

void put32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

void put16(std::string &out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// The file image: header, index, texts (layout in docs/messages.md).
std::string build(const std::vector<Message> &messages) {
    const uint64_t header = 16, entry = 12;
    uint64_t size = header + entry * messages.size();
    for (const Message &m : messages) size += m.text.size();
    if (size > 0xFFFFFFFFull) fail(0, "message file too large");
    std::string out;
    out.append("ZMSG", 4);
    put16(out, 1);  // version
    put16(out, 0);  // reserved
    put32(out, uint32_t(messages.size()));
    put32(out, uint32_t(size));
    uint32_t offset = uint32_t(header + entry * messages.size());
    for (const Message &m : messages) {
        put32(out, m.number);
        put32(out, offset);
        put32(out, uint32_t(m.text.size()));
        offset += uint32_t(m.text.size());
    }
    for (const Message &m : messages) out += m.text;
    return out;
}

void write_file(const char *path, const std::string &image) {
    std::string tmp = std::string(path) + ".tmp";
    FILE *out = fopen(tmp.c_str(), "wb");
    if (!out) fail(0, "cannot create ", tmp.c_str());
    bool ok = fwrite(image.data(), 1, image.size(), out) == image.size();
    ok = fclose(out) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path) != 0) {
        remove(tmp.c_str());
        fail(0, "cannot write ", path);
    }
}

}  // namespace

int main(int argc, char **argv) {
    long max_length = -1;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "-m") == 0) {
        char *end;
        max_length = strtol(argv[arg + 1], &end, 10);
        if (*end || max_length < 0) fail(0, "bad length for -m: ", argv[arg + 1]);
        arg += 2;
    }
    if (argc - arg != 2) {
        fprintf(stderr, "usage: msgc [-m MAX] SOURCE OUTPUT\n");
        return 2;
    }
    g_source = argv[arg];
    FILE *in = fopen(g_source, "rb");
    if (!in) fail(0, "cannot open ", g_source);
    std::vector<Message> messages = parse(in);
    fclose(in);

    std::stable_sort(messages.begin(), messages.end(),
                     [](const Message &a, const Message &b) { return a.number < b.number; });
    for (size_t i = 0; i < messages.size(); ++i) {
        const Message &m = messages[i];
        if (i > 0 && messages[i - 1].number == m.number) fail(m.line, "duplicate message number");
        if (max_length >= 0 && m.text.size() > size_t(max_length)) {
            char detail[64];
            snprintf(detail, sizeof detail, " (%zu bytes, at most %ld)", m.text.size(), max_length);
            fail(m.line, "message text too long", detail);
        }
    }
    write_file(argv[arg + 1], build(messages));
    return 0;
}
