/* Preloaded into every process of a sanitizer run: libraries stay loaded
 * to the end of the process. LeakSanitizer looks at the end; a library that
 * was unloaded before (a GL driver, an ODBC driver's helpers) leaves stacks
 * that name no module, which no suppression can match, and its globals no
 * longer keep what they point to. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
