// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A CUPS client for the access tests: started as root, it becomes USER and answers one
// request per line on stdin, as libcups' own tools make them (credentials only when the
// scheduler asks, an encrypted connection when it wants one):
//   ID <TAB> QUESTION <TAB> TARGET <TAB> QUEUE <TAB> JOB <TAB> FILE
// (FILE: what a PUT sends, the file the scheduler runs, so that it reloads the same one)
// QUESTION is print, cancel-other, pause, add-modify, web, conf-read, conf-write or log-read;
// TARGET is HOST:PORT, [V6]:PORT or a socket path. It prints
//   ID <TAB> OBSERVED <TAB> DETAIL
// OBSERVED: allowed (no sign-in), sign-in (signed in, then let through), sign-in-refused (asked
// to sign in, then refused or unable to), refused, unreachable.

#include <cups/cups.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Prompt {
    const char *password = nullptr;
    bool asked = false;
    int tries = 0;
};

const char *answerPassword(const char *, http_t *, const char *, const char *, void *data)
{
    auto *prompt = static_cast<Prompt *>(data);
    prompt->asked = true;
    // A scheduler that turns the password away asks again and again, and libcups would go on
    // answering: a person gives up after a few tries.
    return ++prompt->tries > 3 ? nullptr : prompt->password;
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        result.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return result;
        }
        start = tab + 1;
    }
}

// cupsPutFd's loop, sending `body` once the scheduler says it takes the file (100 Continue).
// A client that hung up there would leave the scheduler an empty file: it takes the end of
// the connection for the end of the file.
http_status_t putAllowed(http_t *http, const char *resource, const std::string &body, const char *user, Prompt *prompt)
{
    http_status_t status = HTTP_STATUS_ERROR;
    int retries = 0;
    do {
        httpClearFields(http);
        httpSetField(http, HTTP_FIELD_TRANSFER_ENCODING, "chunked");
        httpSetExpect(http, HTTP_STATUS_CONTINUE);
        httpSetField(http, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(http));
        if (httpPut(http, resource)) {
            if (httpReconnect2(http, 5000, nullptr) || ++retries > 3) {
                return HTTP_STATUS_ERROR;
            }
            status = HTTP_STATUS_UNAUTHORIZED;
            continue;
        }
        if (!httpWait(http, 5000)) {
            return HTTP_STATUS_ERROR;
        }
        status = httpUpdate(http);
        if (status == HTTP_STATUS_CONTINUE) {
            httpWrite2(http, body.data(), body.size());
            httpWrite2(http, "", 0);
            while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) { }
            return status;
        }
        if (status == HTTP_STATUS_UNAUTHORIZED) {
            httpFlush(http);
            const char *tried = httpGetAuthString(http);
            if (tried && !strncmp(tried, "PeerCred", 8)) {
                // The scheduler takes peer credentials for a PUT from root only; a client
                // then signs in with the password, as the settings page does.
                const char *password = answerPassword(nullptr, http, "PUT", resource, prompt);
                if (!password) {
                    return HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
                }
                const std::string plain = std::string(user) + ":" + password;
                char encoded[512];
                httpEncode64_2(encoded, sizeof(encoded), plain.c_str(), int(plain.size()));
                httpSetAuthString(http, "Basic", encoded);
            } else if (cupsDoAuthentication(http, "PUT", resource)) {
                return HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
            }
            if (httpReconnect2(http, 5000, nullptr)) {
                return HTTP_STATUS_ERROR;
            }
        } else if (status == HTTP_STATUS_UPGRADE_REQUIRED) {
            httpFlush(http);
            if (httpReconnect2(http, 5000, nullptr)) {
                return HTTP_STATUS_ERROR;
            }
            httpEncryption(http, HTTP_ENCRYPTION_REQUIRED);
        }
    } while ((status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_UPGRADE_REQUIRED) && ++retries < 6);
    return status;
}

bool httpPassed(http_status_t status)
{
    return status != HTTP_STATUS_UNAUTHORIZED && status != HTTP_STATUS_FORBIDDEN && status != HTTP_STATUS_UPGRADE_REQUIRED && status != HTTP_STATUS_ERROR
        && status != HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
}

std::string ask(const std::vector<std::string> &request, const char *user, Prompt *prompt)
{
    const std::string &question = request.at(1);
    std::string target = request.at(2);
    const std::string &queue = request.at(3);
    const int job = std::atoi(request.at(4).c_str());
    std::string host = target;
    int port = 0;
    if (target[0] != '/') {
        const size_t colon = target.rfind(':');
        host = target.substr(0, colon);
        port = std::atoi(target.c_str() + colon + 1);
        if (host.size() > 2 && host.front() == '[') {
            host = host.substr(1, host.size() - 2);
        }
    }
    cupsSetUser(user);
    prompt->asked = false;
    prompt->tries = 0;
    cupsSetPasswordCB2(answerPassword, prompt);
    http_t *http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http) {
        return "unreachable\t" + std::string(cupsLastErrorString());
    }
    // A request the scheduler never answers is not let through: one that no limit of the
    // queue's policy names gets a status line without a status, and libcups waits on.
    httpSetTimeout(http, 3.0, nullptr, nullptr);
    bool passed = false;
    std::string detail;
    const std::string uri = "ipp://localhost/printers/" + queue;
    if (question == "web" || question == "conf-read" || question == "log-read") {
        const char *resource = question == "web" ? "/" : question == "conf-read" ? "/admin/conf/cupsd.conf" : "/admin/log/error_log";
        FILE *sink = std::tmpfile();
        const http_status_t status = cupsGetFd(http, resource, fileno(sink));
        std::fclose(sink);
        passed = httpPassed(status);
        detail = "HTTP " + std::to_string(int(status));
    } else if (question == "conf-write") {
        std::string body;
        if (FILE *file = std::fopen(request.size() > 5 ? request.at(5).c_str() : "", "rb")) {
            char buffer[4096];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
                body.append(buffer, got);
            }
            std::fclose(file);
        }
        const http_status_t status = putAllowed(http, "/admin/conf/cupsd.conf", body, user, prompt);
        passed = status == HTTP_STATUS_CREATED;
        detail = "HTTP " + std::to_string(int(status));
    } else {
        ipp_t *request = nullptr;
        const char *resource = "/admin/";
        if (question == "print") {
            request = ippNewRequest(IPP_OP_PRINT_JOB);
            resource = nullptr;
        } else if (question == "cancel-other") {
            request = ippNewRequest(IPP_OP_CANCEL_JOB);
            resource = "/jobs/";
        } else if (question == "pause") {
            request = ippNewRequest(IPP_OP_PAUSE_PRINTER);
        } else {
            request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        }
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        if (question == "cancel-other") {
            ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        } else if (question == "add-modify") {
            ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, "checked by the access tests");
        }
        ipp_t *response = nullptr;
        if (question == "print") {
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/octet-stream");
            char document[] = "/tmp/zarvo-probe-XXXXXX";
            const int fd = mkstemp(document);
            if (fd >= 0) {
                (void)!write(fd, "probe\n", 6);
                close(fd);
            }
            const std::string path = "/printers/" + queue;
            response = cupsDoFileRequest(http, request, path.c_str(), document);
            unlink(document);
        } else {
            response = cupsDoRequest(http, request, resource);
        }
        ippDelete(response);
        passed = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
        detail = std::string(ippErrorString(cupsLastError())) + " " + cupsLastErrorString();
    }
    const char *auth = httpGetAuthString(http);
    const bool signedIn = prompt->asked || (auth && *auth);
    httpClose(http);
    if (passed) {
        return std::string(signedIn ? "sign-in" : "allowed") + "\t" + detail;
    }
    return std::string(signedIn ? "sign-in-refused" : "refused") + "\t" + detail;
}
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: accessprobe USER PASSWORD|-\n");
        return 2;
    }
    const char *user = argv[1];
    Prompt prompt;
    prompt.password = std::strcmp(argv[2], "-") ? argv[2] : nullptr;
    const passwd *account = getpwnam(user);
    if (!account) {
        std::fprintf(stderr, "accessprobe: no user %s\n", user);
        return 1;
    }
    // The user's own process, so that the scheduler's socket sees its credentials; and no
    // root certificate to sign in with.
    setenv("CUPS_STATEDIR", "/nonexistent", 1);
    setenv("HOME", "/nonexistent", 1);
    if (getuid() == 0 && (initgroups(user, account->pw_gid) || setgid(account->pw_gid) || setuid(account->pw_uid))) {
        std::perror("accessprobe");
        return 1;
    }
    char *line = nullptr;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, stdin)) > 0) {
        std::string text(line, size_t(length));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        const std::vector<std::string> request = fields(text);
        if (request.size() < 5) {
            std::printf("%s\terror\tbad request\n", request.at(0).c_str());
        } else {
            std::printf("%s\t%s\n", request.at(0).c_str(), ask(request, user, &prompt).c_str());
        }
        std::fflush(stdout);
    }
    free(line);
    return 0;
}
