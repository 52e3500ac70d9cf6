// Exchanges over https against a CA made at test time, and through a proxy of our own.

#include "net/Proxy.h"
#include "net/TCP.h"
#include "net/TlsModule.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StubProxy.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TlsFront.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {

class SecureExchange : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        FFolder = new TTempDir();
        FFiles = new TTestCertificates(MakeTestCertificates(FFolder->Path()));
    }
    static void TearDownTestSuite() {
        delete FFiles;
        delete FFolder;
    }

    static TOData Exchange(const std::string& Url, const std::string& CaFile = Files().CaFile,
                           std::shared_ptr<const TProxySettings> Proxies = nullptr) {
        TIData input;
        input.Timeout = 3000;
        input.URL = Url;
        input.PostParams.push_back({"action", "rates"});
        input.Cookies.push_back({"appguid", "{G}"});
        input.CaFile = CaFile;
        input.Proxies = std::move(Proxies);
        TOData output;
        HttpRequest(input, output);
        return output;
    }

    static const TTestCertificates& Files() { return *FFiles; }
    static inline TTempDir* FFolder = nullptr;
    static inline TTestCertificates* FFiles = nullptr;
};

std::shared_ptr<const TProxySettings> Proxies(const std::string& Http, const std::string& Https) {
    auto settings = std::make_shared<TProxySettings>();
    settings->HttpProxy = Http;
    settings->HttpsProxy = Https;
    return settings;
}

TEST_F(SecureExchange, AGoodCertificateIsSpokenToAndEveryBadOneNamed) {
    TScriptedServer server;
    server.Enqueue(TScript().Send(HttpResponseText("200 OK", "secret rates")));
    TTlsFront good(Files().ServerCert, Files().ServerKey, server.Port());
    const TOData output = Exchange(good.Url("/callback"));
    EXPECT_TRUE(ExchangeSucceeded(output));
    EXPECT_EQ(output.Body, "secret rates");
    ASSERT_TRUE(server.WaitForConnections(1));
    EXPECT_TRUE(server.Received(0).starts_with(
        "POST /callback HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(good.Port()) + "\r\n"));
    EXPECT_NE(server.Received(0).find("Cookie: appguid={G}\r\n"), std::string::npos);
    EXPECT_TRUE(server.Received(0).ends_with("\r\n\r\naction=rates&"));

    const std::pair<const std::filesystem::path*, std::string> bad[] = {
        {&Files().OtherNameCert, "name mismatch"},
        {&Files().StrangerCert, "unknown issuer"},
        {&Files().ExpiredCert, "expired"},
    };
    for (const auto& [cert, reason] : bad) {
        TTlsFront front(*cert, Files().ServerKey, server.Port());
        const TOData refused = Exchange(front.Url("/callback"));
        EXPECT_EQ(refused.Failure, TExchangeFailure::Certificate) << reason;
        EXPECT_EQ(refused.FailureDetail, reason);
        EXPECT_EQ(refused.ResultCode, 500) << reason;
        EXPECT_TRUE(refused.Body.empty() && refused.Headers.empty()) << reason;
    }
    // The system's store does not know the test CA; a CA file that is not there trusts nothing.
    EXPECT_EQ(Exchange(good.Url("/"), "").FailureDetail, "unknown issuer");
    const TOData missing = Exchange(good.Url("/"), (FFolder->Path() / "none.pem").string());
    EXPECT_EQ(missing.Failure, TExchangeFailure::Certificate);
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST_F(SecureExchange, ABodyCutShortUnderTlsIsABrokenExchange) {
    TScriptedServer server;
    server.Enqueue(TScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."));
    server.Enqueue(
        TScript().Send("HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n20\r\nshort"));
    server.Enqueue(TScript().Send("HTTP/1.0 200 OK\r\n\r\nuntil the close"));
    TTlsFront front(Files().ServerCert, Files().ServerKey, server.Port());
    const TOData counted = Exchange(front.Url("/"));
    EXPECT_FALSE(ExchangeSucceeded(counted));
    EXPECT_EQ(counted.Failure, TExchangeFailure::Closed);
    const TOData chunked = Exchange(front.Url("/"));
    EXPECT_FALSE(ExchangeSucceeded(chunked));
    // Without any framing the close ends the body, close_notify or not, as over plain HTTP.
    const TOData open = Exchange(front.Url("/"));
    EXPECT_TRUE(ExchangeSucceeded(open));
    EXPECT_EQ(open.Body, "until the close");
}

TEST_F(SecureExchange, WritingIntoAResetFailsTheSendAndRaisesNoSigpipe) {
    TTlsFront front(Files().ServerCert, Files().ServerKey, 0); // nothing behind: closes after the handshake
    EXPECT_FALSE(ExchangeSucceeded(Exchange(front.Url())));    // which loads the TLS module too
    TSocket tcp;
    const auto end = TClock::now() + std::chrono::seconds(10);
    ASSERT_TRUE(tcp.Connect("127.0.0.1", std::to_string(front.Port()), 3000, end));
    const auto tls = TTlsModule::Installed().Open(tcp);
    std::string data(512 * 1024, 'x');
    ASSERT_TRUE(tls->Handshake("127.0.0.1", Files().CaFile, 3000, end));
    ASSERT_EQ(tls->Receive(data.data(), 1, 3000, end), 0); // the front has closed: writes meet a reset
    const auto before = std::signal(SIGPIPE, SIG_DFL);     // its default action ends the process
    EXPECT_TRUE(!tls->SendAll(data, 3000, end) && tls->LastFailure() == TExchangeFailure::SendFailed);
    std::signal(SIGPIPE, before);
}

TEST_F(SecureExchange, RedirectsGoUpToHttpsButNeverDownToHttp) {
    TScriptedServer secureBackend;
    TTlsFront front(Files().ServerCert, Files().ServerKey, secureBackend.Port());
    TScriptedServer plain;
    plain.Enqueue(
        TScript().Send(HttpResponseText("302 Found", "", "Location: " + front.Url("/up") + "\r\n")));
    secureBackend.Enqueue(TScript().Send(HttpResponseText("200 OK", "arrived")));
    const TOData up = Exchange(plain.Url("/"));
    EXPECT_TRUE(ExchangeSucceeded(up));
    EXPECT_EQ(up.Body, "arrived");
    ASSERT_TRUE(secureBackend.WaitForConnections(1));
    EXPECT_EQ(secureBackend.Received(0).substr(0, 20), "POST /up HTTP/1.0\r\nH");
    // The installation id went to the first server only: cookies stay with their origin.
    EXPECT_EQ(secureBackend.Received(0).find("appguid"), std::string::npos);

    secureBackend.Enqueue(
        TScript().Send(HttpResponseText("302 Found", "moved", "Location: " + plain.Url("/down") + "\r\n")));
    const TOData down = Exchange(front.Url("/"));
    EXPECT_EQ(down.Failure, TExchangeFailure::Downgrade);
    EXPECT_FALSE(ExchangeSucceeded(down));
    EXPECT_EQ(plain.ConnectionCount(), 1u);
}

TEST_F(SecureExchange, ProxiesCarryBothSchemesAndTheirRefusalsAreNamed) {
    TScriptedServer server;
    server.Enqueue(TScript().Send(HttpResponseText("200 OK", "via proxy")));
    TTlsFront front(Files().ServerCert, Files().ServerKey, server.Port());
    TStubProxy proxy("Basic dXNlcjpwIHNz"); // user:p ss
    const std::string withUser = "http://user:p%20ss@127.0.0.1:" + std::to_string(proxy.Port());
    const auto proxies = Proxies(withUser, withUser);

    const TOData plain = Exchange(server.Url("/callback"), "", proxies);
    EXPECT_TRUE(ExchangeSucceeded(plain));
    EXPECT_EQ(plain.Body, "via proxy");
    const TOData secure = Exchange(front.Url("/callback"), Files().CaFile, proxies);
    EXPECT_TRUE(ExchangeSucceeded(secure));
    EXPECT_EQ(secure.Body, "via proxy");
    const std::vector<std::string> heads = proxy.Heads();
    ASSERT_EQ(heads.size(), 2u);
    const std::string serverPort = std::to_string(server.Port());
    EXPECT_EQ(heads[0].substr(0, heads[0].find("\r\n")),
              "POST http://127.0.0.1:" + serverPort + "/callback HTTP/1.0");
    EXPECT_NE(heads[0].find("\r\nHost: 127.0.0.1:" + serverPort + "\r\n"), std::string::npos);
    const std::string frontPort = std::to_string(front.Port());
    EXPECT_EQ(heads[1], "CONNECT 127.0.0.1:" + frontPort + " HTTP/1.1\r\nHost: 127.0.0.1:" + frontPort +
                            "\r\nProxy-Authorization: Basic dXNlcjpwIHNz\r\n\r\n");

    // Wrong credentials: 407 from the proxy, named as the proxy's, for either scheme.
    const std::string wrong = "http://user:nope@127.0.0.1:" + std::to_string(proxy.Port());
    for (const std::string& url : {server.Url("/"), front.Url("/")}) {
        const TOData refused = Exchange(url, Files().CaFile, Proxies(wrong, wrong));
        EXPECT_EQ(refused.Failure, TExchangeFailure::ProxyRefused) << url;
        EXPECT_EQ(refused.FailureDetail, "407") << url;
        EXPECT_FALSE(ExchangeSucceeded(refused));
    }
    // A proxy's status stays known when its page breaks off; one that closes without a word is the proxy's.
    TScriptedServer mute;
    mute.Enqueue(TScript().Send("HTTP/1.0 401 Unauthorized\r\nContent-Length: 100\r\n\r\ncut"));
    const TOData cut = Exchange(server.Url("/"), "", Proxies(mute.Url(), ""));
    EXPECT_EQ(cut.Failure, TExchangeFailure::Closed);
    EXPECT_TRUE(StatusLineFailed(cut));
    mute.Enqueue(TScript());
    EXPECT_EQ(Exchange(server.Url("/"), "", Proxies(mute.Url(), "")).Failure,
              TExchangeFailure::ProxyUnreachable);
    // A proxy that is not there; no_proxy sends the request past it.
    auto gone = std::make_shared<TProxySettings>(*Proxies("http://127.0.0.1:1", "http://127.0.0.1:1"));
    EXPECT_EQ(Exchange(server.Url("/"), "", gone).Failure, TExchangeFailure::ProxyUnreachable);
    EXPECT_EQ(Exchange(front.Url("/"), Files().CaFile, gone).Failure, TExchangeFailure::ProxyUnreachable);
    gone->NoProxy = "example.org, 127.0.0.1";
    EXPECT_TRUE(ExchangeSucceeded(Exchange(server.Url("/"), "", gone)));
}

TEST(ProxySettings, AreReadAsCurlReadsThem) {
    const std::map<std::string, std::string> environment = {{"HTTP_PROXY", "http://ignored:1"},
                                                            {"HTTPS_PROXY", "http://upper:2"},
                                                            {"ALL_PROXY", "all:3"},
                                                            {"NO_PROXY", ".example.org"}};
    const TProxySettings settings = ReadProxySettings([&](const char* Name) -> const char* {
        const auto found = environment.find(Name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
    // http_proxy counts in lower case only; the others in either.
    EXPECT_EQ(settings.HttpProxy, "");
    EXPECT_EQ(settings.HttpsProxy, "http://upper:2");
    const auto http = ProxyFor(settings, "http", "rates.test", "80");
    ASSERT_TRUE(http.has_value());
    EXPECT_EQ(http->Host + " " + http->Port, "all 3");
    EXPECT_EQ(ProxyFor(settings, "https", "rates.test", "443")->Host, "upper");
    EXPECT_FALSE(ProxyFor(settings, "https", "www.example.org", "443").has_value());
    EXPECT_EQ(ParseProxyUrl("proxy.test")->Port, "1080");
    EXPECT_EQ(ParseProxyUrl("http://[::1]:3128/")->Host, "::1");
    EXPECT_EQ(ParseProxyUrl("http://a%3Ab:c@p:1")->Authorization, "Basic " + Base64Encode("a:b:c"));
    EXPECT_FALSE(ParseProxyUrl("http://").has_value());
}

TEST(ProxySettings, NoProxyMatchesNamesDomainsPortsAndAll) {
    struct TCase {
        const char* NoProxy;
        const char* Host;
        const char* Port;
        bool Bypass;
    };
    const TCase cases[] = {
        {"*", "anything.test", "80", true},
        {"example.org", "example.org", "80", true},
        {"example.org", "www.example.org", "443", true},
        {"example.org", "badexample.org", "80", false},
        {".example.org", "example.org", "80", true},
        {".example.org", "a.b.example.org", "80", true},
        {"Example.ORG.", "example.org", "80", true},
        {"a.test, b.test", "b.test", "80", true},
        {"a.test b.test", "b.test", "80", true},
        {"example.org:8080", "example.org", "8080", true},
        {"example.org:8080", "example.org", "80", false},
        {"127.0.0.1", "127.0.0.1", "8765", true},
        {"127.0.0.1", "127.0.0.10", "8765", false},
        {"[::1]:8765", "::1", "8765", true},
        {"", "example.org", "80", false},
        {"*.example.org", "www.example.org", "80", false},
        // An IP literal against addresses and ranges, never by name.
        {"127.0.0.0/8", "127.1.2.3", "8765", true},
        {"192.168.0.0/23", "192.168.1.200", "80", true},
        {"192.168.0.0/23", "192.168.2.1", "80", false},
        {"fd00::/8", "fdab::1", "80", true},
        {"fd00::/8", "fe80::1", "80", false},
        {"127.0.0.0/8", "::1", "80", false},
        {"0.1", "127.0.0.1", "80", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BypassesProxy(c.NoProxy, c.Host, c.Port), c.Bypass) << c.NoProxy << " / " << c.Host;
}

} // namespace
