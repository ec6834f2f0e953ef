// getopt and its state optarg, optind, opterr, optopt: the POSIX option
// scanner.  Options are scanned in order and scanning stops at the first
// operand or at "--"; a leading ':' in the option string asks for ':' on a
// missing argument and no message.  The state is the process's, as POSIX
// has it: a program scans its options on one thread.
#include <stdio.h>
#include <string.h>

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

// The next argument is an option cluster to scan: "-x...", not "-" or "--".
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
}  // namespace

extern "C" {

/* getopt */
int getopt(int argc, char *const argv[], const char *optstring) {
    if (optind == 0) {  // a request to start again
        optind = 1;
        next_char = 0;
    }
    if (next_char == 0) {
        if (!starts_options(argc, argv)) return -1;
        next_char = 1;
    }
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
    // An option with an argument: the rest of this word, else the next word.
    const char *rest = arg + next_char;
    ++optind;
    next_char = 0;
    if (!last) {
        optarg = const_cast<char *>(rest);
    } else if (optind < argc) {
        optarg = argv[optind++];
    } else {
        optopt = c;
        if (!quiet) complain(argv[0], "option needs an argument", c);
        return quiet ? ':' : '?';
    }
    return c;
}

}  // extern "C"
