#pragma once

#include <string>

namespace standin {

// The small web pages the uploader opens in a browser.
std::string topPage();
std::string accountPage();
std::string myFolderPage();

}  // namespace standin
