/* Loads the built plug-in into a plain C program, as another program of the
 * host would, and looks texts up through its export msgNet.
 *
 * Usage: msgnet_check MODULE REGISTRY_WITH_CATALOG REGISTRY_WITHOUT_VALUE
 *
 * Each scenario runs in a child process (the catalog is built once per
 * process) whose standard output, where the host shows its message boxes,
 * is read back and searched for the catalog's error message. */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <uchar.h>
#include <unistd.h>

typedef int (*MsgNet)(char16_t** buffer, int number);

struct Lookup {
    int number;
    const char16_t* text;
};

static size_t Length16(const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

static void Print16(const char16_t* s) {
    for (; *s; ++s) {
        if (*s >= 32 && *s < 127) fputc((int)*s, stderr);
        else fprintf(stderr, "\\u%04x", (unsigned)*s);
    }
}

/* In the child: loads the module with the registry and checks the lookups.
 * Exit status 0 when every text is as expected. */
static int RunLookups(const char* module, const char* registry, const struct Lookup* lookups,
                      size_t count) {
    if (setenv("TELVANE_REGISTRY", registry, 1) != 0) return 2;
    void* handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "cannot load %s: %s\n", module, dlerror());
        return 2;
    }
    MsgNet msgNet = (MsgNet)dlsym(handle, "msgNet");
    if (!msgNet) {
        fprintf(stderr, "%s has no msgNet\n", module);
        return 2;
    }
    int failures = 0;
    for (size_t i = 0; i < count; ++i) {
        /* The room a caller must provide, marked so that a write past the
         * terminating zero shows. */
        char16_t room[2045];
        for (size_t j = 0; j < 2045; ++j) room[j] = u'#';
        char16_t* buffer = room;
        const int result = msgNet(&buffer, lookups[i].number);
        const size_t n = Length16(lookups[i].text);
        if (result != 1 || memcmp(room, lookups[i].text, (n + 1) * sizeof(char16_t)) != 0 ||
            room[n + 1] != u'#') {
            fprintf(stderr, "msgNet(%d) gave [", lookups[i].number);
            room[2044] = 0;
            Print16(room);
            fprintf(stderr, "] result %d, expected [", result);
            Print16(lookups[i].text);
            fprintf(stderr, "]\n");
            ++failures;
        }
    }
    fflush(stdout);
    dlclose(handle);
    return failures ? 1 : 0;
}

/* Runs the lookups in a child; returns its exit status and the number of
 * lines of its standard output holding the catalog's error message. */
static int InChild(const char* module, const char* registry, const struct Lookup* lookups,
                   size_t count, int* errorBoxes) {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        exit(RunLookups(module, registry, lookups, count));
    }
    close(fds[1]);
    FILE* output = fdopen(fds[0], "r");
    char line[4096];
    *errorBoxes = 0;
    while (output && fgets(line, sizeof line, output)) {
        fputs(line, stdout);
        if (strstr(line, "Error opening text file:")) ++*errorBoxes;
    }
    if (output) fclose(output);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s MODULE REGISTRY_WITH_CATALOG REGISTRY_WITHOUT_VALUE\n", argv[0]);
        return 2;
    }
    const struct Lookup present[] = {
        {1000, u"Import"},
        {42, u"Tab \t here"},
        {7, u"a\\\nb"},
        {1255, u"DS_"},
        {3, u"trailing  "},
        {99, u"*99*"},
        {-1, u"*-1*"},
        {2147483647, u"*2147483647*"},
    };
    const struct Lookup missing[] = {
        {1000, u"*1000*"},
        {1255, u"*1255*"},
        {1000, u"*1000*"},
    };
    int failed = 0;
    int boxes = 0;

    int status = InChild(argv[1], argv[2], present, sizeof present / sizeof present[0], &boxes);
    if (status != 0 || boxes != 0) {
        fprintf(stderr, "catalog present: status %d, %d error message boxes (expected 0)\n", status, boxes);
        failed = 1;
    }
    status = InChild(argv[1], argv[3], missing, sizeof missing / sizeof missing[0], &boxes);
    if (status != 0 || boxes != 1) {
        fprintf(stderr, "value missing: status %d, %d error message boxes (expected 1)\n", status, boxes);
        failed = 1;
    }
    if (!failed) printf("msgNet: texts, fallbacks and the one message box as expected\n");
    return failed;
}
