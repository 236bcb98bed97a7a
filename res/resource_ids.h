#pragma once

// Numbers of the images and of the controls in the dialog templates (res/dialog_templates.h).
// Dialogs and tests look controls up by these numbers.
namespace res {

// Images (res/images/).
enum ImageId : int {
    IDI_APP = 128,          // application icon
    IDB_FILE_BUTTON = 131,  // FILE button picture, 128 x 109
    IDB_LABELS = 137,       // strip of six 125 x 25 label pictures
    IDB_UPLOAD = 138,       // Upload button picture, 64 x 64
    IDB_BANNER = 140,       // account dialog banner, 415 x 36
};

// Pictures in the IDB_LABELS strip.
enum LabelImage : int {
    LABEL_RECIPIENTS = 0,
    LABEL_PASSWORD = 1,
    LABEL_FILES = 2,
    LABEL_SUBJECT = 3,
    LABEL_MESSAGE = 4,
    LABEL_DATES = 5,
};
inline constexpr int kLabelImageWidth = 125;
inline constexpr int kLabelImageHeight = 25;

// Main window (102).
enum : int {
    IDC_FILE_BUTTON = 1001,
    IDC_SETTING_BUTTON = 1010,
};

// Upload progress (130) and authentication progress (141).
enum : int {
    IDC_UPLOAD_PROGRESS = 1002,
    IDC_PROGRESS_TEXT = 1023,
    IDC_PROGRESS_FIGURES = 1024,  // bytes sent, speed and time left under the bar
    IDC_AUTH_PROGRESS = 1022,
};

// Account dialog (139).
enum : int {
    IDC_BANNER = 1018,
    IDC_MAIL_ADDR = 1019,
    IDC_PASSWORD = 1020,
    IDC_OPEN_ACCOUNT = 1021,
    IDC_NOTICE1 = 1055,
    IDC_NOTICE2 = 1056,
};

// Transfer dialog (129).
enum : int {
    IDC_RECIPIENT_ADDR1 = 1003,  // 1003..1006
    IDC_RECIPIENT_ADDR4 = 1006,
    IDC_SUBJECT = 1007,
    IDC_MESSAGE = 1008,
    IDC_FILE_LIST = 1009,
    IDC_DOWNLOAD_PW_CHECK = 1011,
    IDC_DOWNLOAD_PW = 1012,
    IDC_LABEL_RECIPIENTS = 1013,
    IDC_LABEL_SUBJECT = 1014,
    IDC_LABEL_MESSAGE = 1015,
    IDC_LABEL_PASSWORD = 1016,
    IDC_LABEL_FILES = 1017,
    IDC_TOTAL_SIZE = 1040,
    IDC_STORE_IN_MYFOLDER = 1057,
    IDC_EXPLANATION = 1069,
    IDC_SIZE_LIMIT = 1071,
    IDC_RECIPIENT_NAME1 = 1072,  // 1072..1075
    IDC_RECIPIENT_NAME4 = 1075,
    IDC_DELETE_AFTER = 1077,
};

// Upload finished dialog (149); 1007 and 1008 are the subject and message as above.
enum : int {
    IDC_FINISH_LABEL_SUBJECT = 1051,
    IDC_FINISH_HEADLINE = 1058,
    IDC_FINISH_RECIPIENTS = 1060,
    IDC_FINISH_FILES = 1061,
    IDC_FINISH_DATES = 1064,
    IDC_FINISH_LABEL_RECIPIENTS = 1065,
    IDC_FINISH_LABEL_MESSAGE = 1066,
    IDC_FINISH_LABEL_FILES = 1067,
    IDC_FINISH_LABEL_DATES = 1068,
    IDC_SAVE_HISTORY = 1070,
    IDC_MYFOLDER_PAGE = 1076,
};

}  // namespace res
