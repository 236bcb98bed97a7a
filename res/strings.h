#pragma once

#include <cstdint>
#include <string>

// Numbers of the user texts in the string table.
enum AppStringId : uint16_t {
    IDS_ABOUTBOX = 101,
    IDS_TOTAL_SIZE = 110,
    IDS_ACCOUNT_TITLE = 112,
    IDS_TRANSFER_TITLE = 113,
    IDS_STORE_IN_MYFOLDER = 115,
    IDS_MYFOLDER_ENTRY = 116,
    IDS_UPLOAD_DONE = 117,
    IDS_FINISH_TITLE = 118,
    IDS_TRANSFER_DATE = 119,
    IDS_STORE_DATE = 120,
    IDS_EXPLANATION = 121,
    IDS_SIZE_LIMIT = 123,
    IDS_DELETE_AFTER = 124,
    IDS_ERR_NO_ACCOUNT = 300,
    IDS_ERR_TOO_MANY_FILES = 301,
    IDS_ERR_ACCOUNT_WRONG = 302,
    IDS_ERR_CANNOT_CONNECT = 303,
    IDS_ERR_NO_RECIPIENT = 304,
    IDS_ERR_NO_PASSWORD = 305,
    IDS_ERR_TOO_LARGE = 309,
    IDS_ERR_STORE_FAILED = 310,
    IDS_ERR_NO_MAIL_OR_PASSWORD = 311,
    IDS_ERR_BAD_MAIL = 312,
    IDS_ERR_CANNOT_ADD = 313,
    IDS_ERR_HISTORY_WRITE = 314,
    IDS_WARN_DELETE_FAILED = 315,
    IDS_ERR_NOT_A_FILE = 316,
    IDS_ERR_NAME_NOT_UTF8 = 317,
    IDS_ERR_ACCOUNT_REJECTED = 400,
    IDS_NEED_ACCOUNT = 502,
    IDS_OPEN_ACCOUNT_HERE = 503,
    IDS_ACCOUNT_DONE = 504,
    IDS_FIRST_RUN = 505,
};

// The text of string-table entry `id` (UTF-8), or "" when there is no such entry.
std::string LoadAppString(uint16_t id);
