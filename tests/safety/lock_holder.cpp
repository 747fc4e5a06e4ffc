/*
 * Runs the sqlite3 client as a child process with a pipe each way, so that the lock belongs to a
 * process other than the test. The constructor starts the client, sends the BEGIN for the chosen
 * kind and waits to read back the word held. After that either Release ends the transaction, or
 * the destructor kills the client. A pid_ or input_ of -1 marks what is already finished, so it is
 * not ended twice.
 */
#include "lock_holder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

TLockHolder::TLockHolder(const std::string& file, const std::string& statements, Kind kind) {
    int toClient[2];
    int fromClient[2];
    if (pipe(toClient) != 0 || pipe(fromClient) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        dup2(toClient[0], STDIN_FILENO);
        dup2(fromClient[1], STDOUT_FILENO);
        // A client holding the write end of its own input would never see that input end.
        close(toClient[1]);
        close(fromClient[0]);
        execlp("sqlite3", "sqlite3", "-batch", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toClient[0]);
    close(fromClient[1]);
    input_ = toClient[1];
    output_ = fromClient[0];
    // A read transaction holds its shared lock from its first read to its end.
    switch (kind) {
        case Kind::Write:
            Send("BEGIN IMMEDIATE;\n");
            break;
        case Kind::Read:
            Send("BEGIN;\nSELECT count(*) FROM sqlite_master;\n");
            break;
        case Kind::Exclusive:
            Send("BEGIN EXCLUSIVE;\n");
            break;
    }
    Send(statements + "\nSELECT 'held';\n");
    std::string seen;
    char buffer[64];
    // The client answers in order, so this word follows the output of the earlier statements. Text
    // is gathered because one read may bring only part of it.
    while (seen.find("held") == std::string::npos) {
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            throw std::runtime_error("the sqlite3 client did not take the lock");
        }
        seen.append(buffer, static_cast<size_t>(n));
    }
}

TLockHolder::~TLockHolder() {
    // A killed client never commits, so its open transaction is lost.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) {
        close(input_);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

void TLockHolder::Send(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(input_, text.data() + done, text.size() - done);
        if (n <= 0) {
            throw std::runtime_error("write to the sqlite3 client failed");
        }
        // A pipe may take only part of the text; the loop goes on from there.
        done += static_cast<size_t>(n);
    }
}

void TLockHolder::Release(bool commit) {
    if (pid_ <= 0) {
        return;
    }
    Send(commit ? "COMMIT;\n.quit\n" : "ROLLBACK;\n.quit\n");
    close(input_);
    // Keeps the destructor from closing a descriptor number that may be in use again.
    input_ = -1;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void TLockHolder::ReleaseAfter(int milliseconds) {
    // Seconds written by hand: the sleep must not meet a decimal comma of the test's locale.
    char seconds[32];
    // 1500 gives 1.500 and 50 gives 0.050.
    std::snprintf(seconds, sizeof seconds, "%d.%03d", milliseconds / 1000, milliseconds % 1000);
    // exec, and no inherited output: a client killed meanwhile leaves no shell holding the
    // test's pipes.
    Send(std::string(".shell exec sleep ") + seconds + " </dev/null >/dev/null 2>&1\nROLLBACK;\n");
}

int RunSqliteClient(const std::string& file, const std::string& sql) {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("sqlite3", "sqlite3", "-batch", file.c_str(), sql.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 means that a signal ended the client; 127 that it could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
