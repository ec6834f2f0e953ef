// The exported time-zone variables, as fixed in the data image.
extern "C" {
/* _tzname */
char *_tzname[2] = {const_cast<char *>("EST"), const_cast<char *>("EDT")};
/* _timezone */
long _timezone = 18000;
/* _daylight */
int _daylight = 1;
}
