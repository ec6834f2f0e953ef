// localec: the locale compiler.
//
//   localec -i SOURCE -f CHARMAP [-I DIR]... [-n CODESET] -o MODULE.c
//
// Reads the POSIX locale definition SOURCE (copy directives are looked up
// in the DIRs, and in SOURCE's own directory) and the character map
// CHARMAP, and writes the C source of a locale module in that code set;
// zepcc -shared builds it into a ".LCL" module.  CODESET is the name the
// module gives its code set (the codeset of its character map, langinfo
// CODESET); the character map's own name by default.
#include "localec.h"

#include <cstdio>
#include <cstring>

using namespace localec;

int main(int argc, char **argv) {
    std::string source, charmap, out, codeset;
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            fprintf(stderr, "localec: %s needs a value\n", a.c_str());
            return 2;
        }
        std::string v = argv[++i];
        if (a == "-i") source = v;
        else if (a == "-f") charmap = v;
        else if (a == "-o") out = v;
        else if (a == "-I") dirs.push_back(v);
        else if (a == "-n") codeset = v;
        else {
            fprintf(stderr, "localec: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (source.empty() || charmap.empty() || out.empty()) {
        fprintf(stderr, "usage: localec -i SOURCE -f CHARMAP [-I DIR]... [-n CODESET] -o MODULE.c\n");
        return 2;
    }
    size_t slash = source.rfind('/');
    dirs.push_back(slash == std::string::npos ? "." : source.substr(0, slash));
    Charmap cm = read_charmap(charmap);
    LocaleSource src = read_locale(source, dirs);
    Module m;
    m.codeset = codeset.empty() ? cm.name : codeset;
    m.charmap = &cm;
    compile_translit(cm, src.categories["LC_CTYPE"], dirs);
    m.ctype = compile_ctype(cm, src.categories["LC_CTYPE"], dirs);
    m.collate = compile_collate(cm, src.categories["LC_COLLATE"], dirs);
    m.numeric = compile_values(cm, src.categories["LC_NUMERIC"], "LC_NUMERIC");
    m.monetary = compile_values(cm, src.categories["LC_MONETARY"], "LC_MONETARY");
    m.time = compile_values(cm, src.categories["LC_TIME"], "LC_TIME");
    m.messages = compile_values(cm, src.categories["LC_MESSAGES"], "LC_MESSAGES");
    write_module(m, out);
    return 0;
}
