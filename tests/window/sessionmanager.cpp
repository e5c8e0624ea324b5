// SPDX-License-Identifier: MIT
// A small X session manager for tests, on libSM and libICE: it takes client connections, and on a
// command read from standard input sends every connected client a session save or a session event.
// It prints, one line each on standard output, where it listens and what its clients do.
//
// Commands: "checkpoint" (a save with no log-off), "shutdown" (the save before a log-off), "die"
// (the log-off goes ahead), "cancel" (the log-off is cancelled), "quit". Every save is of both kinds,
// local and global, and lets the client interact; an interaction asked for is granted at once.
//
// Printed: "listening <SESSION_MANAGER value>", "registered", "interact-request", "interact-done
// cancel=<0|1>", "save-yourself-done success=<0|1>", "closed".

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pairs a client's session connection with the ICE connection beneath it, so that Forget can find
// the entry by `sms` and the I/O error path in main by `ice`. Erasing an entry closes neither
// handle.
struct Client
{
    IceConn ice = nullptr;
    SmsConn sms = nullptr;
};

std::vector<IceListenObj> listeners;
// Holds a connection from its acceptance in main, whereas `clients` gains its entry only later, in
// NewClient. A connection can thus be here without a client.
std::vector<IceConn> connections;
std::vector<Client> clients;
bool ioError = false;

void Say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::putchar('\n');
    // Standard output is fully buffered when it is a pipe, so without the flush a reader waiting
    // for a line would not get it in time.
    std::fflush(stdout);
}

Bool AcceptAnyHost(char *)
{
    return True;
}

// Only sets a flag, which main reads once IceProcessMessages has returned. The cleanup happens
// there, so `clients` does not change under the loop in Command when a send fails.
void IgnoreIoError(IceConn)
{
    ioError = true;
}

// Gives out a fresh ID whatever previous one the client names, and returns 1 to accept it. Both ID
// strings are freed here. No save is sent on registration; saves come from Command alone.
Status RegisterClient(SmsConn sms, SmPointer, char *previousId)
{
    std::free(previousId);
    char *id = SmsGenerateClientID(sms);
    SmsRegisterClientReply(sms, id);
    std::free(id);
    Say("registered");
    return 1;
}

void InteractRequest(SmsConn sms, SmPointer, int)
{
    Say("interact-request");
    SmsInteract(sms);
}

// Only reports the client's wish to cancel. The other clients hear of it when the "cancel" command
// is given.
void InteractDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    Say("interact-done cancel=%d", cancelShutdown ? 1 : 0);
}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void SaveYourselfPhase2Request(SmsConn sms, SmPointer)
{
    SmsSaveYourselfPhase2(sms);
}

// Completes the save for this client at once, without waiting for the others and whether or not it
// succeeded.
void SaveYourselfDone(SmsConn sms, SmPointer, Bool success)
{
    Say("save-yourself-done success=%d", success ? 1 : 0);
    SmsSaveComplete(sms);
}

void Forget(SmsConn sms)
{
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (it->sms == sms) {
            clients.erase(it);
            break;
        }
    }
}

// Handles an orderly close, called from within IceProcessMessages. The ICE connection is fetched
// first because SmsCleanUp frees `sms`, and it is closed last because SmsCleanUp still needs it.
void CloseConnection(SmsConn sms, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(sms);
    Forget(sms);
    SmsCleanUp(sms);
    // Without negotiation the connection closes right away instead of first asking the other side.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (*it == ice) {
            connections.erase(it);
            break;
        }
    }
    Say("closed");
}

// The callback owns the properties and their array, so both are freed even though nothing is kept.
void SetProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(static_cast<void *>(properties));
}

void DeleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(static_cast<void *>(names));
}

// Nothing was stored, so the answer is an empty list; the client still gets the reply it waits
// for.
void GetProperties(SmsConn sms, SmPointer)
{
    SmsReturnProperties(sms, 0, nullptr);
}

Status NewClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    // Each callback set above needs its bit in this mask, and the other way round: a handler added
    // to one must be added to the other.
    callbacks->get_properties.callback = GetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
            | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
    Client client;
    client.sms = sms;
    client.ice = SmsGetIceConnection(sms);
    clients.push_back(client);
    return 1;
}

// Sends the command to every client and returns false only for "quit". An unknown or empty command
// sends nothing and returns true.
bool Command(const std::string &command)
{
    for (const Client &client : clients) {
        if (command == "checkpoint")
            SmsSaveYourself(client.sms, SmSaveBoth, False, SmInteractStyleAny, False);
        else if (command == "shutdown")
            SmsSaveYourself(client.sms, SmSaveBoth, True, SmInteractStyleAny, False);
        else if (command == "die")
            SmsDie(client.sms);
        else if (command == "cancel")
            SmsShutdownCancelled(client.sms);
    }
    return command != "quit";
}

} // namespace

int main()
{
    char error[256] = "";
    if (!SmsInitialize("listfill-tests", "1.0", NewClient, nullptr, AcceptAnyHost, sizeof error, error)) {
        std::fprintf(stderr, "sessionmanager: %s\n", error);
        return 1;
    }
    // The library's default handler ends the process, so one vanished client would otherwise stop
    // the whole session manager.
    IceSetIOErrorHandler(IgnoreIoError);
    int count = 0;
    IceListenObj *objects = nullptr;
    if (!IceListenForConnections(&count, &objects, sizeof error, error) || count == 0) {
        std::fprintf(stderr, "sessionmanager: %s\n", error);
        return 1;
    }
    listeners.assign(objects, objects + count);
    // SmsInitialize was given the same function for the session protocol; this covers the setup of
    // the ICE connection itself.
    for (IceListenObj listener : listeners)
        IceSetHostBasedAuthProc(listener, AcceptAnyHost);
    char *ids = IceComposeNetworkIdList(count, objects);
    Say("listening %s", ids);
    std::free(ids);

    std::string line;
    for (;;) {
        // Built anew each round, since connections come and go. Standard input is first and the
        // listeners follow, the order in which `at` steps through them below.
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj listener : listeners)
            fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        for (IceConn connection : connections)
            fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        std::size_t at = 0;
        if (fds[at++].revents) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            // End of input stops the program just as "quit" does; an unfinished last line is not
            // run.
            if (got <= 0)
                break;
            // A read need not end at a line break, so `line` outlives the round: "check" followed
            // by "point\ndie\n" runs "checkpoint", then "die".
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    continue;
                }
                if (!Command(line))
                    return 0;
                line.clear();
            }
        }
        for (IceListenObj listener : listeners) {
            if (!fds[at++].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn connection = IceAcceptConnection(listener, &status))
                connections.push_back(connection);
        }
        const std::vector<IceConn> ready(connections);
        for (IceConn connection : ready) {
            if (!fds[at++].revents)
                continue;
            // Cleared for each connection, so that an error raised earlier, such as by a send in
            // Command, is not blamed on this one.
            ioError = false;
            const IceProcessMessagesStatus status = IceProcessMessages(connection, nullptr, nullptr);
            // An error can show in the status or, when a callback's reply fails, in the flag. No
            // close message came in this case, so the work of CloseConnection is done here, in the
            // same order.
            if (status == IceProcessMessagesIOError || ioError) {
                // Finds nothing if the connection broke before NewClient ran; it is still closed
                // and reported.
                for (auto it = clients.begin(); it != clients.end(); ++it) {
                    if (it->ice == connection) {
                        SmsCleanUp(it->sms);
                        clients.erase(it);
                        break;
                    }
                }
                IceSetShutdownNegotiation(connection, False);
                IceCloseConnection(connection);
                std::erase(connections, connection);
                Say("closed");
            }
        }
    }
    return 0;
}
