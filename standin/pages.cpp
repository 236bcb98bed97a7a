/*
 * Builds the three fixed HTML pages the service serves at its root and account paths. Each public
 * function passes a title and a body through one shared wrapper.
 */
#include "standin/pages.h"

namespace standin {

namespace {

// Wraps a body in a complete HTML document. The title is used twice, in the head and as the
// heading. The body is inserted as markup.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body>\n<h1>" + title + "</h1>\n" + body +
           "<p><small>Local Velkari stand-in service.</small></p>\n</body>\n</html>\n";
}

}  // namespace

std::string topPage() {
    return page("Velkari",
                "<p>Encrypted file transfer.</p>\n"
                "<ul><li><a href=\"/id/\">Open an account</a></li>\n"
                "<li><a href=\"/?action_login=true&amp;go=4\">My folder</a></li></ul>\n");
}

std::string accountPage() {
    return page("Velkari - open an account",
                "<p>Accounts of this stand-in are given on its command line "
                "(--account MAIL:PASSWORD, or --demo).</p>\n");
}

std::string myFolderPage() {
    return page("Velkari - my folder",
                "<p>Files stored in my folder are kept in the stand-in's data folder.</p>\n");
}

}  // namespace standin
