/* Host settings read from the environment: extra drives and the code page. */
// zeptest: name=drives env=ZEPHOST_DRIVES=E=/tmp args=drives
// zeptest: name=codepage env=ZEPHOST_CODEPAGE=932 args=codepage
#include <string.h>
#include "harness.h"
#include "zephost.h"

int main(int argc, char **argv) {
    char out[260];
    if (argc > 1 && strcmp(argv[1], "drives") == 0) {
        CHECK_EQ(ZhMapPath("D:\\LIB", out, sizeof out), ERROR_INVALID_NAME);
        CHECK_EQ(ZhMapPath("e:/x", out, sizeof out), 0);
        CHECK_STR(out, "/tmp/x");
    }
    if (argc > 1 && strcmp(argv[1], "codepage") == 0) {
        uint32_t cps[2], cb;
        char dbcs[16];
        HostCountryCode cc = {0, 0};
        CHECK_EQ(DosQueryCp(sizeof cps, cps, &cb), 0);
        CHECK_EQ(cps[0], 932);
        CHECK_EQ(DosQueryDBCSEnv(sizeof dbcs, &cc, dbcs), 0);
        CHECK_EQ((unsigned char)dbcs[0], 0x81);
    }
    return TEST_DONE();
}
