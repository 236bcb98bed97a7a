#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    IDS_WARN_HISTORY_NOT_FETCHED = 340,
    IDS_ASK_REPLACE_FILE = 341,
    IDS_UPLOAD_DELIVERED = 342,
    IDS_ERR_FILE_UNREADABLE = 343,
    IDS_ERR_FILE_BEING_REMOVED = 344,
    IDS_KEPT_IN_USE = 345,
    IDS_KEPT_CHANGED = 346,
    IDS_KEPT_NOT_PERMITTED = 347,
    IDS_KEPT_OTHER_LINKS = 348,
    IDS_KEPT_WIPE_FAILED = 349,
    IDS_KEPT_STOPPED = 350,
    IDS_ERR_ACCOUNT_NOT_SAVED = 360,
    IDS_ERR_ACCOUNT_NOT_CLEARED = 361,
    IDS_ERR_SERVICE_URL_NOT_HTTPS = 362,
    IDS_ERR_TEXT_TOO_LONG = 390,
    IDS_ERR_TEXT_NOT_UTF8 = 391,
    IDS_FIELD_SUBJECT = 392,
    IDS_FIELD_MESSAGE = 393,
    IDS_FIELD_RECIPIENT_NAME = 394,
    IDS_FIELD_RECIPIENT_ADDRESS = 395,
    IDS_A11Y_FIELD_IN_SECTION = 396,  // what a screen reader calls a field under a heading
    IDS_A11Y_BANNER = 397,            // what the account window's banner says
    IDS_A11Y_APP_ICON = 398,          // what the about box's icon stands for
    IDS_WHY_CERT_UNTRUSTED = 370,
    IDS_WHY_CERT_NAME_MISMATCH = 371,
    IDS_WHY_CERT_EXPIRED = 372,
    IDS_WHY_CERT_INVALID = 373,
    IDS_WHY_CA_FILE_UNUSABLE = 374,
    IDS_WHY_SYSTEM_CA_UNUSABLE = 375,
    IDS_WHY_TLS_FAILED = 376,
    IDS_WHY_HOST_NOT_FOUND = 377,
    IDS_WHY_PROXY_NOT_FOUND = 378,
    IDS_WHY_CONNECTION_REFUSED = 379,
    IDS_WHY_PROXY_UNREACHABLE = 380,
    IDS_WHY_CONNECT_FAILED = 381,
    IDS_WHY_CONNECT_TIMED_OUT = 382,
    IDS_WHY_NO_ANSWER = 383,
    IDS_WHY_ANSWER_TOO_SLOW = 384,
    IDS_WHY_CONNECTION_CUT = 385,
    IDS_WHY_ANSWER_TOO_LARGE = 386,
    IDS_WHY_HTTP_STATUS = 387,
    IDS_WHY_ANSWER_UNKNOWN = 388,
    IDS_WHY_OTHER = 389,
    IDS_ERR_ACCOUNT_REJECTED = 400,
    IDS_NEED_ACCOUNT = 502,
    IDS_OPEN_ACCOUNT_HERE = 503,
    IDS_ACCOUNT_DONE = 504,
    IDS_FIRST_RUN = 505,
    // Texts of this program's own, beyond the original table.
    IDS_UPLOADING = 600,
    IDS_UPLOADING_PERCENT = 601,
    IDS_LOG_TALKING = 602,
    IDS_LOG_FINISHING = 603,
    IDS_AUTH_TALKING = 604,
    IDS_AUTH_CHECKED = 605,
    IDS_MESSAGE_BOX_CAPTION = 606,
    IDS_BUTTON_CANCEL = 607,
    IDS_FILTER_TEXT_FILES = 608,
    IDS_PICK_FILES_TITLE = 609,
    IDS_FILTER_ALL_FILES = 610,
    IDS_VERSION_LINE = 611,
    IDS_AWAITING_ANSWER = 612,
    IDS_TIME_LEFT = 613,
    IDS_ASK_MAIL = 614,
    IDS_ASK_PASSWORD = 615,
    IDS_CLI_NO_TERMINAL = 616,
    IDS_CLI_CANNOT_READ = 617,
    IDS_WARN_ANSWER_LOST = 700,
    IDS_WARN_PARTLY_SENT = 701,
    IDS_WHY_SERVICE_ERROR = 702,
};

// The text of string-table entry `id` (UTF-8), or "" when there is no such entry.
std::string LoadAppString(uint16_t id);

// `text` with its first `placeholder` (the table's "%s", "%u" or "%3.1f") replaced by `value`;
// a text without it is returned as it is.
std::string FillIn(std::string text, std::string_view placeholder, std::string_view value);

// String-table entry `id` with its "%s" replaced by `value`.
std::string FormatAppString(uint16_t id, std::string_view value);
