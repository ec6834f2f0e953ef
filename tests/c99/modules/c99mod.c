/* A loadable module for the dlopen tests. */
int c99mod_twice(int x) { return 2 * x; }
