/*
 * Runs one GET on the calling thread with a libcurl easy handle driven by a multi handle. Header
 * lines pass through handleHeaderLine(), which skips interim answers and followed redirects and
 * puts the final response to onResponse; only then does writeCallback() pass body bytes on. The
 * callbacks record why they ended a transfer in member flags, and perform() turns these and
 * libcurl's own result into a Result. The flags are not reset by perform(), so each request needs
 * a new object.
 */
#include "Network/CurlFileTransfer.h"

#if ! JUCE_MAC

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
constexpr int maxRedirects = 5;
constexpr int pollIntervalMs = 100;
constexpr long receiveBufferSize = 100 * 1024;

/** libcurl's global set-up, done once before the first handle is made. */
void initialiseLibcurlOnce()
{
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait until it is done.
    static const auto initialised = curl_global_init (CURL_GLOBAL_DEFAULT);
    juce::ignoreUnused (initialised);
}

// Header lines are bytes from the network: they are parsed as such, and only
// the few ASCII values the caller needs become strings.
bool startsWith (std::string_view text, std::string_view start)
{
    return text.substr (0, start.size()) == start;
}

std::string_view trim (std::string_view text)
{
    while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix (1);

    while (! text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix (1);

    return text;
}

bool isDecimal (std::string_view text)
{
    // Empty text is refused explicitly, since all_of is true for an empty range.
    return ! text.empty() && std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

bool equalsIgnoreCase (std::string_view a, std::string_view b)
{
    // The casts matter: std::tolower is undefined for negative values, which bytes above 127 can
    // be where char is signed.
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(),
                       [] (char x, char y) { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
}

std::string printableAscii (std::string_view text)
{
    std::string result;

    for (auto c : text)
        if (c >= 0x20 && c < 0x7f)
            result += c;

    return result;
}

/** Frees the handles of one transfer however perform() leaves. */
struct Handles
{
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool added = false;

    ~Handles()
    {
        // The order counts: the easy handle leaves the multi handle before either is cleaned up,
        // and the header list goes last because the easy handle refers to it without copying it.
        if (added)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);

        curl_slist_free_all (headers);
    }
};
}

CurlFileTransfer::CurlFileTransfer (const juce::URL& address)
    : url (address)
{
}

CurlFileTransfer::~CurlFileTransfer() = default;

//==============================================================================
size_t CurlFileTransfer::headerCallback (char* data, size_t size, size_t count, void* user)
{
    auto& self = *static_cast<CurlFileTransfer*> (user);
    const auto numBytes = size * count;

    if (self.handleHeaderLine (std::string_view (data, numBytes)))
        return numBytes;

    return 0;   // any other count makes libcurl end the transfer
}

size_t CurlFileTransfer::writeCallback (char* data, size_t size, size_t count, void* user)
{
    auto& self = *static_cast<CurlFileTransfer*> (user);
    const auto numBytes = size * count;

    // The body of a redirect that is followed is not the file.
    if (! self.bodyAccepted)
        return numBytes;

    if (self.onData != nullptr && ! self.onData (data, numBytes))
    {
        // Remembered because libcurl reports only a general write error, which perform() would
        // otherwise take for a broken connection.
        self.writeFailed = true;
        return 0;
    }

    return numBytes;
}

bool CurlFileTransfer::handleHeaderLine (std::string_view line)
{
    // Lines after the final response's headers are trailers of a chunked body.
    if (headersComplete)
        return true;

    // Removes the line ending, so that the blank line closing the headers becomes empty.
    while (! line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix (1);

    if (startsWith (line, "HTTP/"))
    {
        // Each status line starts afresh, so the length or Location of a redirect is not carried
        // over to the response after it.
        response = {};
        locationGiven = false;

        // "HTTP/1.1 206 Partial Content" is cut to "206 Partial Content" and then to "206". A line
        // without a space leaves nothing, which gives status 0.
        auto rest = trim (line.substr (std::min (line.find (' '), line.size())));
        rest = rest.substr (0, std::min (rest.find (' '), rest.size()));
        response.statusCode = rest.size() == 3 && isDecimal (rest) ? std::stoi (std::string (rest)) : 0;
        return true;
    }

    if (! line.empty())
    {
        const auto colon = line.find (':');

        if (colon == std::string_view::npos)
            return true;

        const auto name = trim (line.substr (0, colon));
        const auto value = trim (line.substr (colon + 1));

        // Eighteen digits always fit in 64 bits, so std::stoll cannot overflow; a longer or
        // non-decimal value counts as not announced.
        if (equalsIgnoreCase (name, "Content-Length"))
            response.contentLength = isDecimal (value) && value.size() <= 18 ? std::stoll (std::string (value)) : -1;
        else if (equalsIgnoreCase (name, "Content-Range"))
            response.contentRange = juce::String (printableAscii (value));
        else if (equalsIgnoreCase (name, "Location") && ! value.empty())
            locationGiven = true;

        return true;
    }

    // The blank line ends one response's headers. Interim answers and the
    // redirects libcurl goes on to follow are passed over.
    if (response.statusCode >= 100 && response.statusCode < 200)
        return true;

    // A redirect without a Location, or one that arrives after five have been followed, falls
    // through and is put to onResponse as the final response.
    if (response.statusCode >= 300 && response.statusCode < 400 && locationGiven && redirectsSeen < maxRedirects)
    {
        ++redirectsSeen;
        return true;
    }

    headersComplete = true;
    // Without an onResponse handler every final response is accepted. Returning false makes
    // headerCallback() report 0 bytes, which ends the transfer.
    bodyAccepted = onResponse == nullptr || onResponse (response);
    declined = ! bodyAccepted;
    return bodyAccepted;
}

//==============================================================================
CurlFileTransfer::Result CurlFileTransfer::perform (juce::int64 rangeStart)
{
    initialiseLibcurlOnce();

    Handles h;
    h.multi = curl_multi_init();
    h.easy = curl_easy_init();

    // Whichever handle was made is freed by the destructor of Handles, as on every other return.
    if (h.multi == nullptr || h.easy == nullptr)
        return Result::unreachable;

    // A rangeStart of 500 sends "Range: bytes=500-"; at 0 or below no header is sent and the whole
    // file is asked for. libcurl copies the text, so the temporary string may go.
    if (rangeStart > 0)
        h.headers = curl_slist_append (nullptr, ("Range: bytes=" + juce::String (rangeStart) + "-").toRawUTF8());

    const auto address = url.toString (true);
    auto* easy = h.easy;

    curl_easy_setopt (easy, CURLOPT_URL, address.toRawUTF8());
    curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals, which affect the whole process and do not suit transfers
    // on several threads.
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, (long) maxRedirects);
    curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Otherwise a proxy's answer to CONNECT would reach headerCallback(), and its status 200 would
    // be taken for the final response.
    curl_easy_setopt (easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, receiveBufferSize);
    curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, &CurlFileTransfer::headerCallback);
    curl_easy_setopt (easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &CurlFileTransfer::writeCallback);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, this);

    if (h.headers != nullptr)
        curl_easy_setopt (easy, CURLOPT_HTTPHEADER, h.headers);

    if (curl_multi_add_handle (h.multi, easy) != CURLM_OK)
        return Result::unreachable;

    h.added = true;

    // The multi interface lets the wait for data end every pollIntervalMs, so
    // a stop is seen promptly even while the server sends nothing.
    int running = 1;
    bool stopped = false;

    while (running > 0)
    {
        // Checked before each round, and so also after a poll that timed out.
        if (shouldContinue != nullptr && ! shouldContinue())
        {
            stopped = true;
            break;
        }

        // All the header and body callbacks run inside this call.
        if (curl_multi_perform (h.multi, &running) != CURLM_OK)
            break;

        // Returns early when data arrives; the time limit only matters while the connection is
        // silent.
        if (running > 0 && curl_multi_poll (h.multi, nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
            break;
    }

    auto code = CURLE_OK;
    bool finished = false;
    int messagesLeft = 0;

    // After a stop or a multi error there may be no message for this transfer; finished then stays
    // false.
    while (auto* message = curl_multi_info_read (h.multi, &messagesLeft))
    {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
        {
            code = message->data.result;
            finished = true;
        }
    }

    // The order decides. A declined response or a refused chunk also shows up as a libcurl error,
    // so those flags come first. A stop is tested before bodyAccepted, so that stopping before any
    // response arrived does not count as unreachable.
    if (declined)      return Result::declined;
    if (writeFailed)   return Result::writeFailed;
    if (stopped)       return Result::stopped;
    if (! bodyAccepted) return Result::unreachable;

    // libcurl reports an error when fewer bytes arrive than Content-Length announced, so a body
    // cut short ends as brokenOff.
    return finished && code == CURLE_OK ? Result::complete : Result::brokenOff;
}

#endif
