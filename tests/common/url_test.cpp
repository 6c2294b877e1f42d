#include "common/url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BuildAddress, JoinsTheEndpointOntoTheBasePath) {
  struct Case {
    std::string base;
    std::string endpoint;
    std::string want;
  };
  const Case cases[] = {
      {"https://api.example", "/open/v1/x", "https://api.example/open/v1/x"},
      {"https://api.example/", "/open/v1/x", "https://api.example/open/v1/x"},
      {"https://api.example/gw", "open/v1/x", "https://api.example/gw/open/v1/x"},
      {"https://api.example/gw/api/..", "/open//./v1/x/", "https://api.example/gw/open/v1/x/"},
      {"https://api.example/gw", "/../../x", "https://api.example/x"},
      {"https://user:pw@api.example:8443/gw", "/x", "https://user:pw@api.example:8443/gw/x"},
      {"http://[::1]:8080", "/x", "http://[::1]:8080/x"},
      {"HTTPS://API.example", "/x", "HTTPS://API.example/x"},
      {"https://api.example/%41", "/x", "https://api.example/%41/x"},
      // A relative base stays relative; an empty one gives the bare path.
      {"", "/open/v1/x", "open/v1/x"},
      {"gateway/v2", "/x", "gateway/v2/x"},
      // "scheme:rest" has no path to join onto: kept as it is.
      {"mailto:ops@example", "/x", "mailto:ops@example"},
  };
  for (const auto& c : cases) {
    auto url = common::BuildAddress(c.base, c.endpoint);
    ASSERT_TRUE(url) << c.base << ": " << url.error();
    EXPECT_EQ(url.value(), c.want) << c.base << " + " << c.endpoint;
  }
}

TEST(BuildAddress, RefusesWhatNoHttpClientCouldRead) {
  struct Case {
    std::string base;
    std::string want;  // the whole error text
  };
  const Case cases[] = {
      {"http://h/a\nb", R"(parse "http://h/a\nb": invalid control character in URL)"},
      {"http://h:abc", R"(parse "http://h:abc": invalid port ":abc" after host)"},
      {"http://[::1", R"(parse "http://[::1": missing ']' in host)"},
      {"http://h o", R"(parse "http://h o": invalid character " " in host name)"},
      {"127.0.0.1:8", R"(parse "127.0.0.1:8": first path segment in URL cannot contain colon)"},
      {":8", R"(parse ":8": missing protocol scheme)"},
      {"http://h/%zz", R"(parse "http://h/%zz": invalid URL escape "%zz")"},
      {"http://h/#%g", R"(parse "http://h/#%g": invalid URL escape "%g")"},
      {"http://u%@h", R"(parse "http://u%@h": invalid URL escape "%")"},
      // The call's own query follows the joined path: a base query would
      // stand before it, a fragment would swallow it.
      {"https://api.example/gw?k=v",
       R"(parse "https://api.example/gw?k=v": a base address takes no query ("?") or fragment ("#"))"},
      {"https://api.example#top",
       R"(parse "https://api.example#top": a base address takes no query ("?") or fragment ("#"))"},
      {"https://api.example/?",
       R"(parse "https://api.example/?": a base address takes no query ("?") or fragment ("#"))"},
  };
  for (const auto& c : cases) {
    auto url = common::BuildAddress(c.base, "/x");
    ASSERT_FALSE(url) << c.base << " gave " << url.value();
    EXPECT_EQ(url.error(), c.want);
  }
}

TEST(SchemeOf, ReadsOnlyAWellFormedLeadingScheme) {
  struct Case {
    std::string url;
    std::string want;
  };
  const Case cases[] = {
      {"https://h", "https"}, {"HTTP://h", "HTTP"}, {"svn+ssh://h", "svn+ssh"},
      {"h:8080", "h"},        {"127.0.0.1:8", ""},  {":8", ""},
      {"no-colon", ""},       {"a/b:c", ""},        {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(common::SchemeOf(c.url), c.want) << c.url;
  EXPECT_TRUE(common::IsHttpScheme("HtTpS"));
  EXPECT_FALSE(common::IsHttpScheme("ftp"));
}

// The rest of the address stays as written: an error text must name the
// address the user configured, and redacting a redacted text changes nothing.
TEST(RedactUrl, HidesOnlyThePassword) {
  struct Case {
    std::string url;
    std::string want;
  };
  const Case cases[] = {
      {"https://u:s3cret@h/p?q", "https://u:xxxxx@h/p?q"},
      {"https://u@h/p", "https://u@h/p"},
      {"not a url", "not a url"},
      {"HTTPS://u:p:q@h", "HTTPS://u:xxxxx@h"},
      {"http:/u:p@h/x", "http:/u:xxxxx@h/x"},
      {"http://:p@[::1]:80/", "http://:xxxxx@[::1]:80/"},
      {"imap://u;AUTH=x:p@h/", "imap://u;AUTH=x:xxxxx@h/"},
      {"ftp://u:p;type=a@h/", "ftp://u:xxxxx@h/"},
      // A host that libcurl would print differently ("0.0.0.77") stays as written.
      {"http://u%5b:p]:I0\377@%377://", "http://u%5b:xxxxx@%377://"},
  };
  for (const auto& c : cases) {
    const std::string once = common::RedactUrl(c.url);
    EXPECT_EQ(once, c.want) << c.url;
    EXPECT_EQ(common::RedactUrl(once), once) << c.url;
  }
}

// A GET with a huge argument must not echo it whole into every error text
// and log line; the password stays hidden however long the address is.
TEST(RedactUrl, CutsLongAddressesWithAMarker) {
  const std::string head = "https://u:s3cret@h/p?q=";
  const std::string url = head + std::string(100000, 'a');
  const std::string shown = common::RedactUrl(url);
  const std::string kept = "https://u:xxxxx@h/p?q=" + std::string(2048 - 17 - 6, 'a');
  EXPECT_EQ(shown, kept + "\xE2\x80\xA6[" + std::to_string(url.size() - 2048) + " bytes left out]");
  EXPECT_EQ(shown.find("s3cret"), std::string::npos);
  // Never inside a UTF-8 sequence: the cut falls before an "\xC3\xA9" it would split.
  const std::string utf8 = "http://h/" + std::string(2038, 'a') + "\xC3\xA9\xC3\xA9";
  EXPECT_EQ(common::RedactUrl(utf8 + std::string(10, 'z')),
            "http://h/" + std::string(2038, 'a') + "\xE2\x80\xA6[14 bytes left out]");
  // A text shown once is shown again as it stands, also where the marker
  // took it past the cut or a shorter password brought it back under it.
  for (const std::string& long_url :
       {url, "https://u:" + std::string(40, 'p') + "@h/?q=" + std::string(5000, 'b'),
        "h+\n../..\xFF/../\xD0\xD9@:g/" + std::string(3000, '.'),
        // Under the cut as written, past it once its short password is hidden.
        "https://u:p@h/?q=" + std::string(2048 - 17, 'c')}) {
    const std::string once = common::RedactUrl(long_url);
    EXPECT_EQ(common::RedactUrl(once), once) << long_url.substr(0, 40);
  }
}

// Where a long address's credentials end is found without knowing its
// scheme: libcurl reads a password in spellings this server never sends.
TEST(RedactUrl, LongAddressesHideThePasswordWhateverTheScheme) {
  const std::string tail = std::string(3000, 'b');
  for (const std::string& long_url :
       {".h://:s3cret@w" + tail, "http:/u:s3cret@h/?q=" + tail, "1x://u:s3cret@h/" + tail,
        "http://u:s3cret@h" + tail, "http://u:s3@cret@h/p@q/?r@" + tail}) {
    const std::string once = common::RedactUrl(long_url);
    EXPECT_EQ(once.find("s3cret"), std::string::npos) << long_url.substr(0, 20);
    EXPECT_EQ(common::RedactUrl(once), once) << long_url.substr(0, 20);
  }
}

// Found from the text alone: also in an address that no reader accepts, whose
// error texts quote it whole.
TEST(PasswordAsWritten, Table) {
  struct Case {
    std::string address;
    std::string password;
  };
  const Case cases[] = {
      {"https://user:pw@api.example/x", "pw"},
      {"http://user:secret@host with blanks:80", "secret"},
      {"https://user:p@ss@api.example", "p@ss"},
      {"https://user:pw@api.example?next=a@b", "pw"},
      {"https://user:@api.example", ""},
      {"https://user@api.example", ""},
      {"https://api.example/x@y:z", ""},
      {"https://api.example:8443", ""},
      {"user:pw@api.example", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::PasswordAsWritten(c.address), c.password) << c.address;
  }
}

}  // namespace
