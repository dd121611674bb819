#include "Network/FileTransfer.h"

// The older libcurl of some systems knows only the bit-mask form of the
// protocol options, which newer headers mark as deprecated (see restrictToHttp).
#define CURL_DISABLE_DEPRECATION 1
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
constexpr int pollIntervalMs = 100;
constexpr long receiveBufferSize = 100 * 1024;

/** libcurl's global set-up, done once before the first handle is made. */
void initialiseLibcurlOnce()
{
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
    return ! text.empty() && std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

bool equalsIgnoreCase (std::string_view a, std::string_view b)
{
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

/** Lets the handle speak http and https only, for the address and after every
    redirect; what began on https (httpsOnly) follows redirects to https only.
    The libcurl a system ships may be older than the headers built against
    (7.85 brought the named form): where the named form is refused the bit
    masks say the same. False when neither is taken; the transfer must not run
    then. */
bool restrictToHttp (CURL* easy, bool httpsOnly)
{
   #if LIBCURL_VERSION_NUM >= 0x075500
    if (curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
         && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, httpsOnly ? "https" : "http,https") == CURLE_OK)
        return true;
   #endif

    const auto httpOrHttps = (long) (CURLPROTO_HTTP | CURLPROTO_HTTPS);
    return curl_easy_setopt (easy, CURLOPT_PROTOCOLS, httpOrHttps) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS, httpsOnly ? (long) CURLPROTO_HTTPS : httpOrHttps) == CURLE_OK;
}

/** The folder of the system's CA certificates that libcurl was built with,
    or null when it was built with none (it then asks the system's own store). */
const char* systemCertificateFolder()
{
    const auto* info = curl_version_info (CURLVERSION_NOW);
    return info != nullptr ? info->capath : nullptr;
}

bool isCertificateError (CURLcode code) noexcept
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE;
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

//==============================================================================
/** The state of one perform() call: libcurl's callbacks work on it. */
struct FileTransfer::Impl
{
    explicit Impl (FileTransfer& transfer) : owner (transfer) {}

    static size_t headerCallback (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Impl*> (user);
        const auto numBytes = size * count;

        if (self.handleHeaderLine (std::string_view (data, numBytes)))
            return numBytes;

        return 0;   // any other count makes libcurl end the transfer
    }

    static size_t writeCallback (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Impl*> (user);
        const auto numBytes = size * count;

        // The body of a redirect that is followed is not the file.
        if (! self.bodyAccepted)
            return numBytes;

        if (self.owner.onData != nullptr && ! self.owner.onData (data, numBytes))
        {
            self.writeFailed = true;
            return 0;
        }

        return numBytes;
    }

    bool handleHeaderLine (std::string_view line)
    {
        auto& response = owner.response;

        // Lines after the final response's headers are trailers of a chunked body.
        if (headersComplete)
            return true;

        while (! line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix (1);

        if (startsWith (line, "HTTP/"))
        {
            response = {};
            locationGiven = false;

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

            // Bounded: a value longer than any real one is not kept.
            const auto text = [&value] { return value.size() <= 512 ? juce::String (printableAscii (value)) : juce::String(); };

            if (equalsIgnoreCase (name, "Content-Length"))
                response.contentLength = isDecimal (value) && value.size() <= 18 ? std::stoll (std::string (value)) : -1;
            else if (equalsIgnoreCase (name, "Content-Range"))
                response.contentRange = text();
            else if (equalsIgnoreCase (name, "ETag"))
                response.eTag = text();
            else if (equalsIgnoreCase (name, "Last-Modified"))
                response.lastModified = text();
            else if (equalsIgnoreCase (name, "Location") && ! value.empty())
                locationGiven = true;

            return true;
        }

        // The blank line ends one response's headers. Interim answers and the
        // redirects libcurl goes on to follow are passed over.
        if (response.statusCode >= 100 && response.statusCode < 200)
            return true;

        if (response.statusCode >= 300 && response.statusCode < 400 && locationGiven && redirectsSeen < maximumRedirects)
        {
            ++redirectsSeen;
            return true;
        }

        headersComplete = true;
        bodyAccepted = owner.onResponse == nullptr || owner.onResponse (response);
        declined = ! bodyAccepted;
        return bodyAccepted;
    }

    FileTransfer& owner;
    bool headersComplete = false;
    bool bodyAccepted = false;
    bool declined = false;
    bool writeFailed = false;
    bool locationGiven = false;
    int redirectsSeen = 0;
};

//==============================================================================
FileTransfer::FileTransfer (const juce::URL& address)
    : url (address)
{
}

FileTransfer::~FileTransfer() = default;

void FileTransfer::cancel()
{
    // perform() sees shouldContinue within a tenth of a second, also during a name lookup.
}

FileTransfer::Result FileTransfer::perform (juce::int64 rangeStart, const juce::String& ifRange)
{
    initialiseLibcurlOnce();

    response = {};
    Impl state (*this);
    Handles h;
    h.multi = curl_multi_init();
    h.easy = curl_easy_init();

    if (h.multi == nullptr || h.easy == nullptr)
        return Result::unreachable;

    const auto addHeader = [&h] (const juce::String& line)
    {
        // A line that cannot be added is left out; the list stays whole.
        if (auto* list = curl_slist_append (h.headers, line.toRawUTF8()))
            h.headers = list;
    };

    if (rangeStart > 0)
    {
        addHeader ("Range: bytes=" + juce::String (rangeStart) + "-");

        // Only a value that cannot break the header line is sent.
        if (ifRange.isNotEmpty() && ifRange.length() <= 512 && ! ifRange.containsAnyOf ("\r\n"))
            addHeader ("If-Range: " + ifRange);
    }

    for (const auto& line : requestHeaders)
        if (isSendableHeaderLine (line))
            addHeader (line);

    const auto address = url.toString (true);
    auto* easy = h.easy;

    curl_easy_setopt (easy, CURLOPT_URL, address.toRawUTF8());
    curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, (long) maximumRedirects);
    // libcurl verifies peer and host by default; said here so that it stays so.
    curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L);

    // A further CA file replaces libcurl's default bundle (CAINFO); the
    // system's store stays through its certificate folder (CAPATH).
    const auto caFile = juce::SystemStats::getEnvironmentVariable (caFileVariable, {});

    if (caFile.isNotEmpty())
    {
        curl_easy_setopt (easy, CURLOPT_CAINFO, caFile.toRawUTF8());

        if (const auto* folder = systemCertificateFolder())
            curl_easy_setopt (easy, CURLOPT_CAPATH, folder);
    }

    curl_easy_setopt (easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, receiveBufferSize);
    curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, &Impl::headerCallback);
    curl_easy_setopt (easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &Impl::writeCallback);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &state);

    // What began on https stays on https: a redirect to http is not followed.
    if (! restrictToHttp (easy, address.startsWithIgnoreCase ("https://")))
        return Result::unreachable;

   #if LIBCURL_VERSION_NUM >= 0x075700
    // A stop during a name lookup ends at once: the clean-up leaves the
    // lookup's thread to finish on its own instead of waiting for it. (An
    // older libcurl refuses the option and waits for the lookup.)
    curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L);
   #endif

    if (timeoutMs > 0)
    {
        curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) timeoutMs);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 100L);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, (long) juce::jmax (1, (timeoutMs + 999) / 1000));
    }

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
        if (shouldContinue != nullptr && ! shouldContinue())
        {
            stopped = true;
            break;
        }

        if (curl_multi_perform (h.multi, &running) != CURLM_OK)
            break;

        if (running > 0 && curl_multi_poll (h.multi, nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
            break;
    }

    auto code = CURLE_OK;
    bool finished = false;
    int messagesLeft = 0;

    while (auto* message = curl_multi_info_read (h.multi, &messagesLeft))
    {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
        {
            code = message->data.result;
            finished = true;
        }
    }

    if (state.declined)         return Result::declined;
    if (state.writeFailed)      return Result::writeFailed;
    if (stopped)                return Result::stopped;
    if (finished && isCertificateError (code)) return Result::certificateInvalid;
    if (! state.bodyAccepted)   return Result::unreachable;

    return finished && code == CURLE_OK ? Result::complete : Result::brokenOff;
}
