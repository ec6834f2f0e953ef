// getopt, getopt_long and their state optarg, optind, opterr, optopt: the
// option scanner.  Options are scanned in order and scanning stops at the
// first operand or at "--" (operands are not moved); a leading ':' in the
// option string asks for ':' on a missing argument and no message.  Long
// options are "--name", "--name=value" or "--name value", a name matching
// by a unique prefix.  The state is the process's, as POSIX has it: a
// program scans its options on one thread.
#include <getopt.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

extern "C" {
/* optarg */
char *optarg = nullptr;
/* optind */
int optind = 1;
/* opterr */
int opterr = 1;
/* optopt */
int optopt = 0;
}

namespace {
int next_char = 0;  // position inside the current argument; 0: start a new one

void complain(const char *program, const char *what, int c) {
    if (opterr) fprintf(stderr, "%s: %s -- %c\n", program, what, c);
}

void complain_long(const char *program, const char *what, const char *name, size_t len) {
    if (opterr) fprintf(stderr, "%s: %s '--%.*s'\n", program, what, int(len), name);
}

// The next argument is an option word to scan ("-x..." or "--name"), not
// "-", an operand, or "--" (which is passed over).
bool starts_options(int argc, char *const argv[]) {
    if (optind >= argc || !argv[optind]) return false;
    const char *arg = argv[optind];
    if (arg[0] != '-' || arg[1] == 0) return false;
    if (arg[1] == '-' && arg[2] == 0) {
        ++optind;
        return false;
    }
    return true;
}

// optind 0 asks to start again, even in the middle of a cluster.
void restart_if_asked() {
    if (optind == 0) {
        optind = 1;
        next_char = 0;
    }
}

// One character of a short-option cluster at argv[optind][next_char].
int short_option(int argc, char *const argv[], const char *optstring) {
    const char *arg = argv[optind];
    int c = static_cast<unsigned char>(arg[next_char++]);
    bool last = arg[next_char] == 0;
    bool quiet = optstring[0] == ':';
    const char *spec = c == ':' ? nullptr : strchr(optstring + quiet, c);
    optarg = nullptr;
    if (!spec) {
        optopt = c;
        if (!quiet) complain(argv[0], "unknown option", c);
        if (last) ++optind, next_char = 0;
        return '?';
    }
    if (spec[1] != ':') {
        if (last) ++optind, next_char = 0;
        return c;
    }
    // An option with an argument: the rest of this word, else the next word
    // ("::": only the rest of this word).
    const char *rest = arg + next_char;
    bool optional = spec[2] == ':';
    ++optind;
    next_char = 0;
    if (!last) {
        optarg = const_cast<char *>(rest);
    } else if (optional) {
        optarg = nullptr;
    } else if (optind < argc) {
        optarg = argv[optind++];
    } else {
        optopt = c;
        if (!quiet) complain(argv[0], "option needs an argument", c);
        return quiet ? ':' : '?';
    }
    return c;
}

// The option named by name[0..len): an exact match, else the only one it is
// a prefix of; -1 unknown, -2 ambiguous.
int find_long(const struct option *options, const char *name, size_t len) {
    int found = -1;
    for (int i = 0; options[i].name; ++i) {
        if (strncmp(options[i].name, name, len) != 0) continue;
        if (options[i].name[len] == 0) return i;
        found = found == -1 ? i : -2;
    }
    return found;
}

// "--name..." at argv[optind].
int long_option(int argc, char *const argv[], const char *optstring, const struct option *options, int *index) {
    const char *name = argv[optind] + 2;
    const char *eq = strchr(name, '=');
    size_t len = eq ? size_t(eq - name) : strlen(name);
    bool quiet = optstring[0] == ':';
    ++optind;
    optarg = nullptr;
    int i = find_long(options, name, len);
    if (i < 0) {
        optopt = 0;
        if (!quiet) complain_long(argv[0], i == -1 ? "unknown option" : "ambiguous option", name, len);
        return '?';
    }
    const struct option &o = options[i];
    optopt = o.flag ? 0 : o.val;
    if (eq) {
        if (o.has_arg == no_argument) {
            if (!quiet) complain_long(argv[0], "option takes no argument", name, len);
            return '?';
        }
        optarg = const_cast<char *>(eq + 1);
    } else if (o.has_arg == required_argument) {
        if (optind >= argc) {
            if (!quiet) complain_long(argv[0], "option needs an argument", name, len);
            return quiet ? ':' : '?';
        }
        optarg = argv[optind++];
    }
    if (index) *index = i;
    if (o.flag) {
        *o.flag = o.val;
        return 0;
    }
    return o.val;
}
}  // namespace

extern "C" {

/* getopt */
int getopt(int argc, char *const argv[], const char *optstring) {
    restart_if_asked();
    if (next_char == 0) {
        if (!starts_options(argc, argv)) return -1;
        next_char = 1;
    }
    return short_option(argc, argv, optstring);
}

/* getopt_long */
int getopt_long(int argc, char *const argv[], const char *optstring, const struct option *options, int *index) {
    restart_if_asked();
    if (next_char == 0) {
        if (!starts_options(argc, argv)) return -1;
        if (argv[optind][1] == '-') return long_option(argc, argv, optstring, options, index);
        next_char = 1;
    }
    return short_option(argc, argv, optstring);
}

}  // extern "C"
