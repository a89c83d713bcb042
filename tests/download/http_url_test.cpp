#include "download/http_url.h"

#include <gtest/gtest.h>

namespace download {
namespace {

TEST(HttpUrl, SplitsEveryPart) {
    TUrlParts p = ParseUrl("HTTPS://joe:secret@Example.org:8443/a/b.exe?x=1#frag");
    EXPECT_EQ(p.Scheme, "https");
    EXPECT_EQ(p.User, "joe");
    EXPECT_EQ(p.Password, "secret");
    EXPECT_EQ(p.Host, "Example.org");
    EXPECT_EQ(p.Port, "8443");
    EXPECT_TRUE(p.PortGiven);
    EXPECT_EQ(p.Path, "/a/b.exe?x=1");  // the fragment never goes on the wire
}

TEST(HttpUrl, DefaultsForMissingParts) {
    TUrlParts p = ParseUrl("example.org");
    EXPECT_EQ(p.Scheme, "http");
    EXPECT_EQ(p.Port, "80");
    EXPECT_FALSE(p.PortGiven);
    EXPECT_EQ(p.Path, "/");
    EXPECT_EQ(ParseUrl("https://h").Port, "443");
    EXPECT_EQ(ParseUrl("ftp://h").Port, "80");
    EXPECT_EQ(ParseUrl("http://h?q=1").Path, "/?q=1");
    EXPECT_EQ(ParseUrl("http://user@h/").User, "user");
    EXPECT_EQ(ParseUrl("http://a@b@h/").Host, "h");  // the last "@" ends the user part
}

TEST(HttpUrl, Ipv6LiteralsAndBadPorts) {
    TUrlParts p = ParseUrl("http://[::1]:8080/x");
    EXPECT_EQ(p.Host, "::1");
    EXPECT_EQ(p.Port, "8080");
    EXPECT_EQ(HostForUrl(p.Host), "[::1]");
    EXPECT_EQ(AbsoluteUrl(p), "http://[::1]:8080/x");
    EXPECT_EQ(ParseUrl("http://[::1]/").Port, "80");
    EXPECT_FALSE(ParseUrl("http://h:99999/").PortValid);
    EXPECT_FALSE(ParseUrl("http://h:8o/").PortValid);
    EXPECT_FALSE(ParseUrl("http://h:0/").PortValid);
    EXPECT_TRUE(ParseUrl("http://h:65535/").PortValid);
}

TEST(HttpUrl, DocumentName) {
    EXPECT_EQ(DocNameFromUrl("http://h/dir/setup.exe?v=2"), "setup.exe");
    EXPECT_EQ(DocNameFromUrl("http://h/dir/"), "document.htm");
    EXPECT_EQ(DocNameFromUrl("http://h"), "document.htm");
    EXPECT_EQ(DocNameFromUrl("http://h/" + std::string(300, 'a')).size(), 255u);
    EXPECT_EQ(AdjustDocNameForType("setup.exe", "text/html; charset=utf-8"), "setup.htm");
    EXPECT_EQ(AdjustDocNameForType("readme", "TEXT/HTML"), "readme.htm");
    EXPECT_EQ(AdjustDocNameForType("setup.exe", "application/octet-stream"), "setup.exe");
    EXPECT_EQ(AdjustDocNameForType("page.php", "text/html"), "page.php");
}

TEST(HttpUrl, LocationOfEveryForm) {
    const std::string cur = "http://h:8080/dir/file.exe?x=1";
    EXPECT_EQ(ResolveLocation(cur, "/other/new.exe"), "http://h:8080/other/new.exe");
    EXPECT_EQ(ResolveLocation(cur, "//mirror/x.exe"), "http://mirror/x.exe");
    EXPECT_EQ(ResolveLocation("https://h/a", "//m:81/x"), "https://m:81/x");
    EXPECT_EQ(ResolveLocation(cur, "HTTPS://Other/y"), "HTTPS://Other/y");
    EXPECT_EQ(ResolveLocation(cur, "ftp://f/y"), "ftp://f/y");  // fails later as "not implemented"
    EXPECT_EQ(ResolveLocation(cur, "new.exe"), "http://h:8080/dir/new.exe");
    EXPECT_EQ(ResolveLocation(cur, "new.exe?y=2#top"), "http://h:8080/dir/new.exe?y=2#top");
    EXPECT_EQ(ResolveLocation(cur, "../up.exe"), "http://h:8080/up.exe");
    EXPECT_EQ(ResolveLocation(cur, "../../../../up.exe"), "http://h:8080/up.exe");
    EXPECT_EQ(ResolveLocation(cur, "?y=2"), "http://h:8080/dir/file.exe?y=2");
    EXPECT_EQ(ResolveLocation("http://h", "x.exe"), "http://h/x.exe");
    EXPECT_EQ(ResolveLocation("http://[::1]:81/a/b", "c"), "http://[::1]:81/a/c");
    EXPECT_EQ(ResolveLocation(cur, "  /sp.exe  "), "http://h:8080/sp.exe");
    EXPECT_EQ(DropFragment("http://h/a#b#c"), "http://h/a");
}

}  // namespace
}  // namespace download
