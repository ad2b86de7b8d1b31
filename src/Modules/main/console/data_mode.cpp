// data_mode.cpp — the GUI's data mode: single attributes of objects and function instances are
// read and set by request records until "cui_mode" returns to the command loop.
#include "main/console/prg.h"

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/object_manager/object_manager.h"
#include "main/channel/chan.h"
#include "main/navigator/navigator.h"

#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "PRG_DATA_MODE";

void fail_request(const std::string& text)
{
    KAV_LSI_MESSAGE(kRoutine, "FATAL", text);
    KAV_LSI_NEW_REPLY();
}

// What became of reading a request.
enum class Read { whole, refused, failed };

// Reads one whole message into `message` (its one copy). A message that could not be held is
// refused with the report naming the peer, and the next request is read as usual; a failed read
// is reported with the FATAL text that says where it failed, and the channel is then gone.
Read read_request(std::string& message)
{
    const int result = chan_receive_message(message);
    if (result == 0)
        return Read::whole;
    if (result == kChanMessageRefused) {
        fail_request(chan_failure());
        return Read::refused;
    }
    fail_request(result == -1 ? "Error from chan_wait" : "Error from chan_read");
    return Read::failed;
}

void send_reply()
{
    int status = 0;
    chan_send(status);
    chan_reply_sent() = false;
}

// Serves one request record; the reply is sent by the caller. The message goes on to the class
// module as the channel view.
void serve(std::string message)
{
    const std::string record =
        fixed_text(std::string_view(message).substr(0, std::min<std::size_t>(message.size(), 132)), 132);
    const std::string request(trimmed(record));
    if (request == "data_mode")
        return;
    int status = 0;
    if (request == "set_navigator") {
        NAV_SET_FROM_CHANNEL(message);
        chan_write_record("ok", status);
        return;
    }
    const std::size_t underscore = request.find('_');
    if (underscore == std::string::npos || underscore == 0)
        return fail_request("Invalid command");
    const std::string verb = request.substr(0, underscore);
    const bool function = request.substr(underscore) == "_function";
    if (verb.compare(0, 3, "set") != 0 && verb.compare(0, 3, "get") != 0 && verb.compare(0, 6, "update") != 0)
        return fail_request("Invalid command");
    const std::string name =
        message.size() > 132
            ? fixed_text(std::string_view(message).substr(132, std::min<std::size_t>(message.size() - 132, 132)), 132)
            : std::string(132, ' ');
    int number = 0;
    if (function)
        OMFNCI_FIND(name, number, status);
    else
        OM_FIND(name, number, status);
    if (status != 0)
        return fail_request("Object does not exist");
    std::string class_name;
    if (function)
        OMFNCI_GET_FUNCTION(number, class_name, status);
    else
        OM_GET_CLASS(number, class_name, status);
    if (status != 0)
        return fail_request("Invalid object");
    const char kind = function ? 'F' : 'O';
    chan_view_take(std::move(message), 1);  // the class module reads the values from this message
    if (verb == "update") {
        OM_CLASS_MESSAGE(number, name, class_name, "set", kind, status);
        if (status != 0)
            return fail_request("Could not update object");
    } else if (verb == "set") {
        OM_CLASS_MESSAGE(number, name, class_name, "set_channel", kind, status);
        if (status != 0)
            return fail_request("Could not send message");
    } else {
        OM_CLASS_MESSAGE(number, name, class_name, "get_channel", kind, status);
        if (status != 0) {
            chan_noop(status);
            KAV_LSI_NEW_REPLY();
            return fail_request("Could not get data");
        }
        return;
    }
    chan_write_record("ok", status);
}

// A request of an object write: "set_object"/"set_function" (one member) or
// "update_object"/"update_function", with the object's kind and name and the member's name.
struct WriteRequest {
    enum Kind { none, set, update } kind = none;
    std::string object, member;
};
WriteRequest write_request(const std::string& request, const std::string& message)
{
    WriteRequest r;
    if (request == "set_object" || request == "set_function")
        r.kind = WriteRequest::set;
    else if (request == "update_object" || request == "update_function")
        r.kind = WriteRequest::update;
    else
        return r;
    const auto record = [&](std::size_t at) {
        return message.size() > at ? std::string(trimmed(std::string_view(message).substr(
                                         at, std::min<std::size_t>(message.size() - at, 132))))
                                   : std::string();
    };
    r.object = request.substr(request.find('_')) + " " + record(132);
    r.member = record(264);
    return r;
}

}  // namespace

void PRG_DATA_MODE()
{
    int status = 0;
    chan_poll(0, status);
    if (status == 0) {
        std::string message;
        const Read got = read_request(message);
        if (got == Read::whole && message.compare(0, 5, "break") != 0)
            fail_request("Error in break command");
        if (got != Read::whole || message.compare(0, 5, "break") != 0)
            send_reply();
    }
    chan_write_record("ok", status);
    send_reply();
    // An object the GUI writes (its "set" requests, then its "update") is one command: a member the
    // program refuses, at last, or a refused update puts back every member the write had set. A
    // member refused on its way is kept apart and may be set again before the update: the members
    // are checked against one another, and one may be taken only once another has come down.
    std::optional<OmCommand> write;
    std::string written;                    // the request's kind and object name of the write under way
    std::set<std::string> refused_members;  // refused, and not set since
    bool refused_on_the_way = false;        // the run still ends with its error status
    const auto end_write = [&] {
        if (!write)
            return;
        if (!refused_members.empty())
            write->refuse();
        write.reset();
        if (refused_on_the_way)
            lsi().error_seen = true;
        written.clear();
        refused_members.clear();
        refused_on_the_way = false;
    };
    while (true) {
        lsi().fatal_state = false;  // each request's first error is reported
        KAV_LSI_NEW_REPLY();
        std::string message;
        const Read got = read_request(message);
        if (got == Read::failed) {
            end_write();
            send_reply();
            return;  // the connection is gone: the command loop ends on its next read
        }
        if (got == Read::refused) {
            send_reply();
            continue;
        }
        const std::string request(
            trimmed(fixed_text(std::string_view(message).substr(0, std::min<std::size_t>(message.size(), 132)), 132)));
        if (request == "cui_mode") {
            end_write();
            return;
        }
        if (request == "break")
            continue;
        const WriteRequest part = write_request(request, message);
        if (write && (part.kind == WriteRequest::none || part.object != written))
            end_write();
        if (part.kind != WriteRequest::none && !write) {
            write.emplace();
            written = part.object;
        }
        {
            // All or nothing: a request that is refused (its value, or the class's check of the whole
            // object at "update") leaves the object, its references and its marks as they were.
            OmCommand request_command;
            // A request whose memory runs out is answered with the memory message, and data mode goes on.
            try {
                serve(std::move(message));
            } catch (const std::bad_alloc&) {
                OM_REPORT_ALLOCATION_FAILURE(kRoutine);
            } catch (const std::length_error&) {
                OM_REPORT_ALLOCATION_FAILURE(kRoutine);
            }
            if (part.kind == WriteRequest::set) {
                // The refusal went to the GUI as this request's reply; the write as a whole is
                // decided at its end.
                refused_on_the_way = refused_on_the_way || lsi().error_seen;
                if (lsi().error_seen)
                    refused_members.insert(part.member);
                else
                    refused_members.erase(part.member);
                write->take_back_refusal();
            }
        }
        if (part.kind == WriteRequest::update)
            end_write();
        send_reply();
    }
}

}  // namespace zoral
