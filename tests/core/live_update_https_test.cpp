// The live update over real https: libcurl against a small server on 127.0.0.1 with
// certificates made here, from the version page to the installer's start. Only a newer
// version's archive, fetched from a server the test's own authority vouches for and
// signed with the update key, is unpacked and its setup run; every other answer gives
// its message and starts nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "core/globals.h"
#include "core/live_update.h"
#include "core/settings_file.h"
#include "core/update_install.h"
#include "tests/support/test_env.h"
#include "tests/support/update_archive.h"

namespace {

// ---- Certificates -------------------------------------------------------------------------

using Pkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;
using Extensions = std::vector<std::pair<int, const char*>>;

// Each call makes a fresh P-256 elliptic-curve key. The Pkey owns it and frees it with
// EVP_PKEY_free, so the keys of both authorities and of the server are released when the test
// ends.
Pkey NewTlsKey() { return Pkey(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

// These extensions make a certificate an authority that may sign certificates and revocation
// lists. The basic constraints are critical, so a verifier that cannot read them rejects the
// certificate. The subject key identifier is a hash of the certificate's own public key.
const Extensions kAuthority = {{NID_basic_constraints, "critical,CA:TRUE"},
                               {NID_key_usage, "critical,keyCertSign,cRLSign"},
                               {NID_subject_key_identifier, "hash"}};

Extensions ServerFor(const char* subjectAltName) {
    return {{NID_basic_constraints, "CA:FALSE"},
            {NID_key_usage, "critical,digitalSignature"},
            {NID_ext_key_usage, "serverAuth"},
            {NID_subject_alt_name, subjectAltName}};
}

// A certificate of key named commonName, signed by issuer (by itself when there is none).
Cert MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                     const Extensions& extensions) {
    // The counter is shared by every call, so each certificate made in the run gets its own serial
    // number: 1, then 2, and so on.
    static long serial = 1;
    Cert cert(X509_new(), &X509_free);
    X509* x = cert.get();
    X509_set_version(x, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    // The certificate is valid from an hour before now until a day after, so a little clock
    // difference cannot make it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer, the certificate names itself as its issuer and is signed below with its own
    // key, which makes it a self-signed root.
    X509_set_issuer_name(x, X509_get_subject_name(issuer ? issuer : x));
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context tells OpenSSL which certificate issues and which is issued. It needs the subject
    // certificate so that the "hash" value for the subject key identifier can be worked out from
    // its public key.
    X509V3_set_ctx(&context, issuer ? issuer : x, x, nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions) {
        // A value OpenSSL cannot parse gives null. The test then records a failure naming that
        // value and leaves that extension out.
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        EXPECT_NE(extension, nullptr) << value;
        if (!extension) continue;
        // X509_add_ext keeps its own copy, so the extension made here is freed at once.
        X509_add_ext(x, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // The certificate is signed with SHA-256 by the issuer's key, or by its own key when
    // self-signed. X509_sign returns the signature's size, so anything above zero means success.
    EXPECT_GT(X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()), 0);
    return cert;
}

// The certificate is written as PEM into a memory BIO. The bytes BIO_get_mem_data points at belong
// to the BIO, so they are copied into the QByteArray before the BIO is freed on return.
QByteArray CertificatePem(X509* cert) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_X509(bio.get(), cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

// ---- The server ---------------------------------------------------------------------------

// How the server sends a reply's body.
enum class Delivery {
    Whole,     // all of it, its length announced
    // The client is told more bytes than arrive: for a 300-byte body, Content-Length says 300, 150
    // bytes are sent, and then the connection closes.
    CutShort,  // its whole length announced, half of it sent, then the connection closed
    // Without a length the client cannot tell a cut body from a whole one.
    Unsized,   // no length announced: the body ends where the connection closes
    Stalls,    // its length announced, half of it sent, then nothing until the client leaves
};

// The defaults are an empty 200 reply sent whole with no Location. Because of them a bare
// QByteArray converts to a Reply, as in Reply{page}, and QMap can default-construct one.
struct Reply {
    Reply(const QByteArray& body = {}, Delivery delivery = Delivery::Whole, int status = 200,
          const QByteArray& location = {})
        : body(body), delivery(delivery), status(status), location(location) {}
    QByteArray body;
    Delivery delivery;
    int status;
    QByteArray location;  // a redirect's target
};

// Whether fd has something to read (or was closed), looking for a moment only, so that
// the server thread notices soon when it is told to stop.
bool Readable(int fd) {
    // The poll waits at most 50 ms. Any reported event counts, hang-ups and errors included, so a
    // closed peer also reads as "readable".
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 50) > 0;
}

// A web server on 127.0.0.1, on a port the system chooses, that answers one
// connection after another on its own thread: https with the certificate it is given,
// plain http without one. Paths it was not given are not found.
class TestServer {
  public:
    // Without a certificate context_ stays null and the server speaks plain http. Binding to port
    // 0 (sin_port is zeroed by the value-initialisation) lets the kernel pick a free port, and
    // getsockname reads it back.
    TestServer(X509* cert = nullptr, EVP_PKEY* key = nullptr) : context_(nullptr, &SSL_CTX_free) {
        if (cert) {
            context_.reset(SSL_CTX_new(TLS_server_method()));
            EXPECT_EQ(SSL_CTX_use_certificate(context_.get(), cert), 1);
            EXPECT_EQ(SSL_CTX_use_PrivateKey(context_.get(), key), 1);
        }
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(listener_, 16), 0);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread starts last, after the listener and port exist. Routes may still be added
        // afterwards through Answer.
        thread_ = std::thread([this] { Run(); });
    }
    // Run sees stop_ within one 50 ms poll, or at once in the Stalls wait. It is joined before the
    // listener is closed, so the thread never polls a closed descriptor.
    ~TestServer() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    QString Address(const char* scheme = "https") const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port_);
    }
    // Each call replaces any earlier reply for that exact path. The lock is needed because Serve
    // reads routes_ on the server thread.
    void Answer(const QByteArray& path, const Reply& reply) {
        const std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = reply;
    }

  private:
    // Connections are served strictly one after another. A reply that stalls therefore holds the
    // server until its client gives up.
    void Run() {
        // A client that hangs up early makes a write fail, not the test program end.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // The signal mask is set on this thread only. SSL_write to a peer that has gone would
        // otherwise raise SIGPIPE; plain send avoids it with MSG_NOSIGNAL.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop_) {
            // An empty wait loops back so stop_ is checked again.
            if (!Readable(listener_)) continue;
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Serve(fd);
            close(fd);
            // The OpenSSL error queue is per thread. Clearing it keeps a refused handshake's
            // errors from being seen while the next connection is served.
            ERR_clear_error();
        }
    }

    void Serve(int fd) {
        // A client that stops talking cannot hold the server for long.
        const timeval patience{10, 0};
        // These timeouts bound each blocking read and write on this socket to 10 seconds.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        // ssl is null for the plain server; the read and write helpers below then use the socket
        // directly.
        std::unique_ptr<SSL, decltype(&SSL_free)> ssl(context_ ? SSL_new(context_.get()) : nullptr,
                                                      &SSL_free);
        if (ssl) {
            SSL_set_fd(ssl.get(), fd);
            if (SSL_accept(ssl.get()) != 1) return;  // the client refused the certificate
        }
        const auto read = [&](char* into, int size) {
            return ssl ? SSL_read(ssl.get(), into, size) : int(recv(fd, into, size_t(size), 0));
        };
        const auto write = [&](const QByteArray& bytes) {
            if (ssl)
                SSL_write(ssl.get(), bytes.constData(), int(bytes.size()));
            else
                send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        };

        // Bytes that are no request (a TLS greeting to the plain server) are answered at once.
        QByteArray request;
        char buffer[4096];
        // Reading goes on until the blank line that ends the headers, but only while the bytes so
        // far match the start of "GET ". QByteArray("GET ").left(n) gives the first n bytes of
        // "GET ", so "GE" still matches. A TLS ClientHello fails the check after the first read
        // and is answered below as a bad request.
        while (!request.contains("\r\n\r\n") && request.startsWith(QByteArray("GET ").left(request.size()))) {
            const int got = read(buffer, int(sizeof buffer));
            // When the client closes, times out or sends more than 64 KiB, the connection is
            // dropped without an answer.
            if (got <= 0 || request.size() > 65536) return;
            request.append(buffer, got);
        }
        // The path is the second space-separated word of "GET /path HTTP/1.1"; value(1) gives an
        // empty path when there is none.
        const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
        Reply reply{"Not Found", Delivery::Whole, 404};
        if (!request.startsWith("GET ")) reply = {"Bad Request", Delivery::Whole, 400};
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (routes_.contains(path)) reply = routes_[path];
        }
        // A status that is not listed gets an empty reason phrase.
        static const QMap<int, QByteArray> reasons{
            {200, "OK"}, {302, "Found"}, {400, "Bad Request"}, {404, "Not Found"}};
        // "Connection: close" makes the client open a new connection for each request, which suits
        // the one-at-a-time loop. It also marks where an Unsized body ends.
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + " " +
                            reasons.value(reply.status) + "\r\nConnection: close\r\n";
        if (!reply.location.isEmpty()) answer += "Location: " + reply.location + "\r\n";
        if (reply.delivery != Delivery::Unsized)
            answer += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        answer += "\r\n";
        // Half means body.size() / 2 bytes. For an odd size the smaller half is sent: 7 bytes send
        // 3.
        const bool half = reply.delivery == Delivery::CutShort || reply.delivery == Delivery::Stalls;
        answer += half ? reply.body.left(reply.body.size() / 2) : reply.body;
        write(answer);
        // The server waits until the client sends something or closes, which counts as readable,
        // or until it is told to stop. The client's own time limit ends this case.
        if (reply.delivery == Delivery::Stalls)
            while (!stop_ && !Readable(fd)) {
            }
        // SSL_shutdown sends the TLS close notice before Run closes the socket.
        if (ssl) SSL_shutdown(ssl.get());
    }

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_;
    int listener_ = -1;
    int port_ = 0;
    // stop_ is atomic because the destructor writes it on the test's thread while Run and Serve
    // read it on the server thread.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QMap<QByteArray, Reply> routes_;
    std::thread thread_;
};

// A port on 127.0.0.1 that is taken but not listened on: every connection is refused.
class DeadPort {
  public:
    // The socket is bound to an ephemeral port but listen is never called. The kernel then refuses
    // each connection to that port, and the client reports a failure to connect.
    DeadPort() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~DeadPort() { close(fd_); }
    QString Address() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

  private:
    // The socket is created by this member initializer, before the constructor body binds it.
    int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port_ = 0;
};

// A proxy of the machine's never stands between libcurl and the test's servers.
class NoProxy {
  public:
    // no_proxy set to "*" makes libcurl bypass any proxy from the environment for every host.
    // wasSet_ is needed because qgetenv gives an empty value both when the variable is unset and
    // when it is set but empty.
    NoProxy() : previous_(qgetenv("no_proxy")), wasSet_(qEnvironmentVariableIsSet("no_proxy")) {
        qputenv("no_proxy", "*");
    }
    ~NoProxy() {
        if (wasSet_)
            qputenv("no_proxy", previous_);
        else
            qunsetenv("no_proxy");
    }

  private:
    QByteArray previous_;
    bool wasSet_;
};

// The installer runs to its end before the program would end, so that the test sees
// what it did.
class InstallerRunsHere {
  public:
    InstallerRunsHere() {
        // The starter records the program, then runs it without arguments in the working
        // directory. It waits with no time limit and reports success only for a normal exit with
        // code 0.
        modLiveUpdate::SetProcessStarter([this](const QString& program, const QString& workingDir) {
            started << program;
            QProcess setup;
            setup.setWorkingDirectory(workingDir);
            setup.start(program, {});
            return setup.waitForFinished(-1) && setup.exitStatus() == QProcess::NormalExit &&
                   setup.exitCode() == 0;
        });
    }
    // Passes an empty function to SetProcessStarter, replacing the test's starter.
    ~InstallerRunsHere() { modLiveUpdate::SetProcessStarter({}); }
    QStringList started;
};

const QByteArray kPagePath = "/wp-content/versions/Orvalis_Version.htm";
const QByteArray kArchivePath = "/wp-content/downloads/Orvalis214.zip";
// The signature is fetched from the archive's path with ".sig" appended.
const QByteArray kSignaturePath = kArchivePath + ".sig";

// The expected texts are compared with startsWith, so the details that follow a failure's prefix
// may vary.
const QString kComplete = QStringLiteral(
    "Update File Download Complete! Press 'OK' to exit Orvalis and continue the update process.");
const QString kCurrent = QStringLiteral(
    "You have the most recent version of Orvalis. No update is required at this time. Press 'OK' to continue "
    "running the current version.");
const QString kNoAnswer = QStringLiteral(
    "Unable to connect to the Brenmark update server. Press 'OK' to continue running the current version.");
const QString kInvalid = QStringLiteral(
    "Invalid update file received from the Brenmark update server! Press 'OK' to continue running the "
    "current version.");
const QString kPageFailed =
    QStringLiteral("Unable to download Orvalis_Version.htm from the Brenmark update server: ");
const QString kArchiveFailed =
    QStringLiteral("Unable to download Orvalis214.zip from the Brenmark update server: ");
const QString kSignatureFailed =
    QStringLiteral("Unable to download Orvalis214.zip.sig from the Brenmark update server: ");

TEST(LiveUpdateHttps, OnlyASignedNewerArchiveFromTheTrustedServerIsInstalled) {
    TempDataRoot root;
    ScriptedPrompt prompts;
    VirtualClock clock;
    ScopedClock useClock{&clock};
    EndRecorder ends;
    InstallerRunsHere installer;
    const NoProxy direct;
    const QString folder = root.file("LiveUpdate");

    // The test's own certificate authority, and one nobody trusts.
    const Pkey authorityKey = NewTlsKey();
    const Pkey strangerKey = NewTlsKey();
    const Pkey serverKey = NewTlsKey();
    const Cert authority =
        MakeCertificate(authorityKey.get(), "Update Test Authority", nullptr, nullptr, kAuthority);
    const Cert stranger =
        MakeCertificate(strangerKey.get(), "Stranger Authority", nullptr, nullptr, kAuthority);
    const QString caFile = root.file("authority.pem");
    WriteBytes(caFile, CertificatePem(authority.get()));
    // All three server certificates share one key. They differ only in who signed them (the
    // authority or the stranger) and in the name they vouch for, so each failure has a single
    // cause.
    const Cert trustedCert = MakeCertificate(serverKey.get(), "127.0.0.1", authority.get(),
                                             authorityKey.get(), ServerFor("IP:127.0.0.1"));
    const Cert strangerCert = MakeCertificate(serverKey.get(), "127.0.0.1", stranger.get(), strangerKey.get(),
                                              ServerFor("IP:127.0.0.1"));
    const Cert misnamedCert = MakeCertificate(serverKey.get(), "updates.example.test", authority.get(),
                                              authorityKey.get(), ServerFor("DNS:updates.example.test"));
    // Four servers on separate ports: trusted, signed by a stranger, named for another host, and
    // plain http. DeadPort gives a port that refuses connections.
    TestServer trusted(trustedCert.get(), serverKey.get());
    TestServer untrusted(strangerCert.get(), serverKey.get());
    TestServer misnamed(misnamedCert.get(), serverKey.get());
    TestServer plain;
    const DeadPort down;

    // The update key, and the archives signed with it.
    const Key signer = NewKey();
    ASSERT_TRUE(signer);
    // The public half of the update key is written to the path the update code reads it from.
    WriteBytes(modLiveUpdate::PublicKeyPath(), PublicPem(signer.get()));
    const QByteArray archive = BuildZip({{"setup", kSetupScript}, {"readme.txt", "the new version"}});
    const QByteArray signature = Sign(signer.get(), archive);
    // The folder is root.file("LiveUpdate"), so "../escaped" climbs into the root and reaches the
    // same file as the absolute entry. The last check of each case asserts this file never exists.
    const QString escaped = root.file("escaped");  // where the bad entries point
    const QByteArray escapedName = QFile::encodeName(escaped);
    const QByteArray climbing = BuildZip({{"setup", kSetupScript}, {"../escaped", "out"}});
    const QByteArray absolute = BuildZip({{"setup", kSetupScript}, {escapedName.constData(), "out"}});

    // This page announces 2.1.4, so the archive name is Orvalis214.zip, and it stays well under
    // 300 bytes.
    const QByteArray page = "<html><body>Orvalis Ver. 2.1.4</body></html>\r\n";
    const QStringList checked{"Orvalis_Version.htm"};
    const QString unpacked =
        QStringLiteral("the update file cannot be unpacked (the entry \"%1\" is no file of the archive)");
    const QString notVerified = QStringLiteral("the server's certificate could not be verified (");
    const QString httpsOnly = QStringLiteral("only https addresses are used (");
    const QString mismatch = QStringLiteral("its signature does not match the archive");

    // Unset fields are those of the good case: the trusted server announcing 2.1.4 to
    // 2.1.3, with the signed archive.
    struct Case {
        const char* name;
        QString server = {};  // the update server's address
        const char* running = "v2.1.3";
        std::optional<Reply> page = {};
        std::optional<Reply> archive = {};
        std::optional<Reply> signature = {};
        int timeLimitSecs = 60;
        QString message = {};    // how the live-update window's message begins at the end
        QString refusal = {};    // the installation's refusal; "" when there is none
        QStringList files = {};  // the update folder at the end
        bool setupRuns = false;
    };
    // Notes on some cases. A 300-byte page is refused whether or not its length is announced. A
    // time limit of one second turns a stalled reply into a timeout. An archive cut short without
    // a length downloads as complete, and only the signature check stops its install. A redirect
    // to http is refused like an http address. An https request to the plain server gets a 400
    // reply to its TLS greeting, and no secure connection is made.
    const Case cases[] = {
        {.name = "newer version, signed archive",
         .message = kComplete,
         .files = {"Orvalis214.zip", "Orvalis214.zip.sig", "Orvalis_Version.htm", "ran.txt", "readme.txt",
                   "setup"},
         .setupRuns = true},
        {.name = "same version", .running = "v2.1.4", .message = kCurrent, .files = checked},
        {.name = "older version on the server", .running = "v2.2.0", .message = kCurrent, .files = checked},
        {.name = "garbled page",
         .page = Reply{"\x89PNG\r\n\x1a\n\xff\xfeVer. \x01\x02"},
         .message = kNoAnswer,
         .files = checked},
        {.name = "no \"Ver. \" on the page",
         .page = Reply{"<html>Orvalis 2.1.4</html>"},
         .message = kNoAnswer,
         .files = checked},
        {.name = "page of 300 bytes",
         .page = Reply{page + QByteArray(300 - page.size(), ' ')},
         .message = kInvalid},
        {.name = "page of 300 bytes without a length",
         .page = Reply{page + QByteArray(300 - page.size(), ' '), Delivery::Unsized},
         .message = kInvalid},
        {.name = "server down",
         .server = down.Address(),
         .message = kPageFailed + "Failed to connect to 127.0.0.1"},
        {.name = "slow version page",
         .page = Reply{page, Delivery::Stalls},
         .timeLimitSecs = 1,
         .message = kPageFailed + "the server did not answer in time"},
        {.name = "slow archive",
         .archive = Reply{archive, Delivery::Stalls},
         .timeLimitSecs = 1,
         .message = kArchiveFailed + "the server did not answer in time",
         .files = checked},
        {.name = "truncated archive",
         .archive = Reply{archive, Delivery::CutShort},
         .message = kArchiveFailed + "transfer closed with",
         .files = checked},
        {.name = "truncated archive without a length",
         .archive = Reply{archive.left(archive.size() / 2), Delivery::Unsized},
         .message = kComplete,
         .refusal = mismatch},
        {.name = "bad signature",
         .signature = Reply{Sign(signer.get(), archive + "x")},
         .message = kComplete,
         .refusal = mismatch},
        {.name = "missing signature",
         .signature = Reply{"Not Found", Delivery::Whole, 404},
         .message = kSignatureFailed + "The requested URL returned error: 404",
         .files = checked},
        {.name = "entry climbing out",
         .archive = Reply{climbing},
         .signature = Reply{Sign(signer.get(), climbing)},
         .message = kComplete,
         .refusal = unpacked.arg("../escaped")},
        {.name = "absolute entry",
         .archive = Reply{absolute},
         .signature = Reply{Sign(signer.get(), absolute)},
         .message = kComplete,
         .refusal = unpacked.arg(escaped)},
        {.name = "certificate of another authority",
         .server = untrusted.Address(),
         .message = kPageFailed + notVerified},
        {.name = "certificate for another host",
         .server = misnamed.Address(),
         .message = kPageFailed + notVerified},
        {.name = "http address",
         .server = plain.Address("http"),
         .message = kPageFailed + httpsOnly + plain.Address("http")},
        {.name = "redirect to http",
         .page = Reply{"", Delivery::Whole, 302, (plain.Address("http") + kPagePath).toLatin1()},
         .message = kPageFailed + httpsOnly},
        {.name = "server without TLS",
         .server = plain.Address(),
         .message = kPageFailed + "no secure connection could be made ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty update folder, so files from earlier cases cannot count.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        gsVersion = c.running;
        // An empty server field means the trusted server.
        modIO::WriteIniValue(modIO::SettingsFilePath(), "General", "UpdateServer",
                             c.server.isEmpty() ? trusted.Address() : c.server);
        // The authority's file is the only one the client trusts for this case; both time limits
        // take the case's seconds.
        modLiveUpdate::SetDownloadSettings({caFile, c.timeLimitSecs, c.timeLimitSecs});
        // Every server gets the same routes, so the one under test answers as the case says. The
        // plain server also serves the page that the http redirect points at.
        for (TestServer* server : {&trusted, &untrusted, &misnamed, &plain}) {
            server->Answer(kPagePath, c.page.value_or(Reply{page}));
            server->Answer(kArchivePath, c.archive.value_or(Reply{archive}));
            server->Answer(kSignaturePath, c.signature.value_or(Reply{signature}));
        }
        // The refusal prompt is registered before the window runs, and AllAnswered below checks
        // that it was shown.
        if (!c.refusal.isEmpty())
            prompts.ExpectMsgBox("The new Orvalis version cannot be installed: " + c.refusal +
                                     ". Orvalis will continue running the current version.",
                                 Vb::vbOK, Vb::vbExclamation, "Software Update Confirmation");
        installer.started.clear();

        // The live-update window: the check, and the download when one is offered.
        modLiveUpdate::LiveUpdate form;
        // The first click checks the version. When a download is offered, the second click fetches
        // the archive and its signature. Each click is expected to return false, leaving the
        // window open.
        EXPECT_FALSE(form.ModeClicked());
        if (form.ModeCaption == QLatin1String("Download!")) {
            EXPECT_FALSE(form.ModeClicked());
        }
        EXPECT_TRUE(form.Text1.startsWith(c.message)) << form.Text1.toStdString();
        EXPECT_EQ(form.ModeCaption, "OK");
        EXPECT_TRUE(form.ModeEnabled);
        // Start-up then installs an archive it finds and starts its setup.
        if (!modLiveUpdate::OfferedArchive().isEmpty() && modLiveUpdate::InstallArchive()) {
            EXPECT_THROW(modLiveUpdate::StartInstaller(), ProgramEnded);
        }

        EXPECT_TRUE(prompts.AllAnswered());
        EXPECT_EQ(FilesIn(folder), c.files);
        EXPECT_EQ(installer.started, c.setupRuns ? QStringList{folder + "/setup"} : QStringList{});
        // Only the good case expects ran.txt, holding "ran\n", which it lists among the folder's
        // files; every other case expects the file absent or empty.
        EXPECT_EQ(ReadBytes(folder + "/ran.txt"), c.setupRuns ? "ran\n" : "");
        EXPECT_FALSE(QFileInfo::exists(escaped));
    }
}

}  // namespace
