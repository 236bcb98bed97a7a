/*
 * Maps each AppStringId to its UTF-8 text and fills a text's placeholder with a value.
 * LoadAppString searches the constant table kTable for the id. The one exception is
 * IDS_EXPLANATION, whose text is built around the service's top-page address. FormatAppString
 * chains LoadAppString into FillIn for "%s". Texts holding "%u" or "%3.1f", or two placeholders,
 * need FillIn called on the loaded text once per placeholder, left to right.
 */
#include "res/strings.h"

#include <string_view>

#include "platform/service_location.h"

namespace {

// One table row: an id and its text. The views point into string literals, which live for the
// whole program, so the table needs no storage of its own. Adjacent literals in a row are joined
// into one text by the compiler. The date rows keep their %Y, %m, %d, %H, %M and %S fields and end
// in CRLF.
struct Entry {
    uint16_t id;
    std::string_view text;
};

// Entry 121 is built at run time from the service's web address; every other text is fixed.
constexpr Entry kTable[] = {
    {IDS_ABOUTBOX, "バージョン情報 velkariuploader(&A)..."},
    {IDS_TOTAL_SIZE, "%3.1f%sのファイルが選択されています。"},
    {IDS_ACCOUNT_TITLE, "アカウントの設定"},
    {IDS_TRANSFER_TITLE, "ファイルの送信 - Velkariアップローダー"},
    {IDS_STORE_IN_MYFOLDER, "ファイルをマイフォルダへ保管する (最大1Gbyteまで)"},
    {IDS_MYFOLDER_ENTRY, "マイフォルダへ保管"},
    {IDS_UPLOAD_DONE, "Velkariへファイルのアップロードが完了しました。"},
    {IDS_FINISH_TITLE, "アップロード完了 -\u3000Velkariアップローダー"},
    {IDS_TRANSFER_DATE, "ファイル転送完了日時: %Y年%m月%d日 %H時%M分%S秒\r\n"},
    {IDS_STORE_DATE, "マイフォルダ格納日時: %Y年%m月%d日 %H時%M分%S秒\r\n"},
    {IDS_SIZE_LIMIT, "(最大500Mbyteまで)"},
    {IDS_DELETE_AFTER, "アップロード完了後にPC上のファイルを削除する"},
    {IDS_ERR_NO_ACCOUNT, "Velkariアカウントが設定されていません"},
    {IDS_ERR_TOO_MANY_FILES, "一度にアップロードできるファイルは10ファイルまでとなっています"},
    {IDS_ERR_ACCOUNT_WRONG, "設定されたVelkariアカウント又はパスワードが誤っています"},
    {IDS_ERR_CANNOT_CONNECT, "Velkariサーバーに接続できません"},
    {IDS_ERR_NO_RECIPIENT, "宛先が1件も設定されていません"},
    {IDS_ERR_NO_PASSWORD, "パスワードが入力されていません"},
    {IDS_ERR_TOO_LARGE, "アップロードするファイルのサイズが大きすぎます"},
    {IDS_ERR_STORE_FAILED, "マイフォルダの利用可能容量を超過するためファイルを保管できません。"},
    {IDS_ERR_NO_MAIL_OR_PASSWORD, "メールアドレス及びパスワードが入力されていません。"},
    {IDS_ERR_BAD_MAIL, "入力されたメールアドレスの形式が正しくありません。"},
    {IDS_ERR_CANNOT_ADD, "これ以上アップロードするファイルを追加することはできません。"},
    {IDS_ERR_HISTORY_WRITE, "アップロード履歴の出力に失敗しました"},
    {IDS_WARN_DELETE_FAILED,
     "アップロード元ファイルの削除に失敗しました。\n"
     "ファイルが別のアプリケーションで利用されている可能性があります。"},
    {IDS_ERR_NOT_A_FILE,
     "「%s」はアップロードできません。通常のファイルではないか、読み込めません。"},
    {IDS_ERR_NAME_NOT_UTF8,
     "「%s」はファイル名の文字コードが正しくないため、アップロードできません。"},
    {IDS_ERR_HISTORY_EXISTS,
     "%s は既に存在するため、送信履歴の保存先にできません (.txt を付けた名前のファイルは置き換えま"
     "せん)。"},
    {IDS_ERR_MESSAGE_FILE,
     "メッセージのファイル「%s」を読み込めません。通常のファイルではないか、読み込めません。"},
    {IDS_WARN_HISTORY_NOT_FETCHED,
     "ファイルのアップロードは完了しましたが、送信履歴を取得できませんでした。"},
    {IDS_UPLOAD_DELIVERED, "ファイル送信済み。応答を待っています..."},
    {IDS_ERR_FILE_UNREADABLE, "%s を読み込めないため、送信を中止しました。"},
    {IDS_ERR_FILE_BEING_REMOVED, "%s は削除中のため、送信を中止しました。"},
    {IDS_KEPT_IN_USE, "%s は別のプログラムが使用中のため、削除しませんでした。"},
    {IDS_KEPT_CHANGED, "%s は送信後に変更されたため、削除しませんでした。"},
    {IDS_KEPT_NOT_PERMITTED, "%s を削除する権限がないため、削除しませんでした。"},
    {IDS_KEPT_OTHER_LINKS,
     "%s "
     "は別の名前(ハードリンク)"
     "からも参照されているため、この名前だけを削除しました。内容は残っています。"},
    {IDS_KEPT_WIPE_FAILED, "%s の削除に失敗しました。"},
    {IDS_KEPT_STOPPED, "%s は削除を中断したため、残っています。"},
    {IDS_ASK_REPLACE_FILE, "%s は既に存在します。\n置き換えますか?"},
    {IDS_ERR_ACCOUNT_NOT_SAVED,
     "Velkariアカウントの設定を保存できませんでした。\n%s に書き込めません。"},
    {IDS_ERR_ACCOUNT_NOT_CLEARED,
     "Velkariアカウントの設定を消去できませんでした。\n%s に書き込めません。"},
    {IDS_ERR_SERVICE_URL_NOT_HTTPS,
     "VELKARI_SERVICE_URL には https:// で始まるアドレスを指定してください。\n指定された値: %s"},
    {IDS_URL_NO_HOST, "https:// の後にホスト名がありません。"},
    {IDS_URL_BAD_HOST, "ホスト名に使えない文字が含まれています。"},
    {IDS_URL_USERINFO, "ユーザー名やパスワード (@ の前の部分) は指定できません。"},
    {IDS_URL_BAD_PORT, "ポート番号は 1 から 65535 までの数字で指定してください。"},
    {IDS_URL_PATH, "ホスト名とポート番号の後にパスは指定できません (末尾の / だけは使えます)。"},
    {IDS_URL_QUERY, "? で始まる部分 (クエリ) は指定できません。"},
    {IDS_URL_FRAGMENT, "# で始まる部分 (フラグメント) は指定できません。"},
    {IDS_ERR_TEXT_TOO_LONG,
     "%sが長すぎます。%uバイトまで入力できます(全角文字と改行は2バイトと数えます)。"},
    {IDS_ERR_TEXT_NOT_UTF8, "%sの文字コードが正しくありません(UTF-8ではありません)。"},
    {IDS_FIELD_SUBJECT, "件名"},
    {IDS_FIELD_MESSAGE, "メッセージ"},
    {IDS_FIELD_RECIPIENT_NAME, "宛先%uの名前"},
    {IDS_FIELD_RECIPIENT_ADDRESS, "宛先%uのメールアドレス"},
    {IDS_A11Y_FIELD_IN_SECTION, "%s %s"},
    {IDS_A11Y_BANNER, "Velkari 暗号化ファイル転送サービス"},
    {IDS_A11Y_APP_ICON, "Velkariアップローダー"},
    {IDS_ERR_TEXT_CONTROL, "%sに改行や制御文字は使えません。"},
    {IDS_FIELD_DOWNLOAD_PASSWORD, "ダウンロードパスワード"},
    {IDS_WHY_CERT_UNTRUSTED, "サーバーの証明書が信頼されていません。"},
    {IDS_WHY_CERT_NAME_MISMATCH, "サーバーの証明書が接続先 %s のものではありません。"},
    {IDS_WHY_CERT_EXPIRED, "サーバーの証明書の有効期限が切れています (または有効期間前です)。"},
    {IDS_WHY_CERT_INVALID, "サーバーの証明書を検証できません。"},
    {IDS_WHY_CA_FILE_UNUSABLE, "信頼する証明書のファイル %s が見つからないか、読み込めません。"},
    {IDS_WHY_SYSTEM_CA_UNUSABLE, "システムの信頼する証明書を読み込めません。"},
    {IDS_WHY_TLS_FAILED, "暗号化通信 (TLS) を開始できません。"},
    {IDS_WHY_HOST_NOT_FOUND, "サーバー %s が見つかりません。"},
    {IDS_WHY_PROXY_NOT_FOUND, "プロキシサーバーが見つかりません。"},
    {IDS_WHY_CONNECTION_REFUSED, "%s への接続が拒否されました。"},
    {IDS_WHY_PROXY_UNREACHABLE, "プロキシサーバーに接続できません。"},
    {IDS_WHY_CONNECT_FAILED, "%s へのネットワークに到達できません。"},
    {IDS_WHY_CONNECT_TIMED_OUT, "%s への接続がタイムアウトしました。"},
    {IDS_WHY_NO_ANSWER, "サーバーからの応答が途絶えました (タイムアウト)。"},
    {IDS_WHY_ANSWER_TOO_SLOW, "サーバーの応答が制限時間内に終わりませんでした。"},
    {IDS_WHY_CONNECTION_CUT, "通信が途中で切断されました。"},
    {IDS_WHY_ANSWER_TOO_LARGE, "サーバーの応答が大きすぎます。"},
    {IDS_WHY_HTTP_STATUS, "サーバーがエラーを返しました (HTTP %s)。"},
    {IDS_WHY_ANSWER_UNKNOWN, "サーバーの応答を解釈できません。"},
    {IDS_WHY_OTHER, "サーバーとの通信中にエラーが発生しました。"},
    {IDS_ERR_ACCOUNT_REJECTED, "設定されたVelkariアカウント又はパスワードが正しくありません"},
    {IDS_NEED_ACCOUNT, "Velkariアップローダーの利用にはVelkariアカウントが必要です。"},
    {IDS_OPEN_ACCOUNT_HERE, "Velkariアカウントは以下から開設することができます。（無償）"},
    {IDS_ACCOUNT_DONE, "Velkariアカウントの設定が完了しました。"},
    {IDS_FIRST_RUN,
     "Velkariアップローダーの利用にはVelkariアカウントの設定が必要です。\n"
     "Velkariアカウントの設定を開始します。"},
    {IDS_UPLOADING, "アップロード中..."},
    {IDS_UPLOADING_PERCENT, "アップロード中... (%u%)"},
    {IDS_LOG_TALKING, "通信中..."},
    {IDS_LOG_FINISHING, "終了処理中..."},
    {IDS_AUTH_TALKING, "Velkariサーバと通信中です..."},
    {IDS_AUTH_CHECKED, "アカウントの確認完了"},
    {IDS_MESSAGE_BOX_CAPTION, "Velkariアップローダ"},
    {IDS_BUTTON_CANCEL, "キャンセル"},
    {IDS_FILTER_TEXT_FILES, "テキストファイル (*.txt)"},
    {IDS_PICK_FILES_TITLE, "Velkariへアップロードするファイルを選択"},
    {IDS_FILTER_ALL_FILES, "全てのファイル (*)"},
    {IDS_VERSION_LINE, "バージョン %s"},
    {IDS_AWAITING_ANSWER, "応答待ち"},
    {IDS_TIME_LEFT, "残り %s"},
    {IDS_ASK_MAIL, "メールアドレス: "},
    {IDS_ASK_PASSWORD, "パスワード: "},
    {IDS_CLI_NO_TERMINAL,
     "velkari-upload: no terminal to ask the password on; use --password-stdin"},
    {IDS_WARN_ANSWER_LOST,
     "ファイルはVelkariサーバーへ送信しましたが、サーバーからの応答を受け取れませんでした。\n"
     "ファイルが保管されたかどうかは分かりません。もう一度送信する前に、マイフォルダ又は"
     "宛先のメールを確認してください。"},
    {IDS_WHY_SERVICE_ERROR, "サーバー内部でエラーが発生しました。"},
    {IDS_WARN_PARTLY_SENT,
     "ファイルは宛先へ送信しました。マイフォルダへの保管はできませんでした。\n"
     "宛先へもう一度送信しないよう、この画面を閉じます。\n%s"},
};

}  // namespace

// Returns a fresh std::string copied from the table, so the caller may change it freely. The
// lookup scans in table order, so with two rows of the same id the first one wins.
std::string LoadAppString(uint16_t id) {
    // Built on each call rather than stored, so the text reflects what plat::ServiceUrl returns at
    // the moment of the call.
    if (id == IDS_EXPLANATION) {
        return "Velkari(" + plat::ServiceUrl(plat::kTopPage) +
               ")経由でSSL暗号化通信によりファイル転送します。";
    }
    for (const auto& e : kTable) {
        if (e.id == id) {
            return std::string(e.text);
        }
    }
    // An id with no row gives an empty text, not an error, and FormatAppString then returns "" as
    // well.
    return {};
}

// Only the first occurrence is replaced and the search runs once. A value that itself contains the
// placeholder is therefore inserted literally. For example, FillIn("(HTTP %s)", "%s", "503") gives
// "(HTTP 503)". For "%s %s", a call with "a" gives "a %s" and a second call with "b" gives "a b".
// If the first value held "%s", though, the second call would replace that instead.
std::string FillIn(std::string text, std::string_view placeholder, std::string_view value) {
    // An absent placeholder leaves the text unchanged. An empty placeholder matches at position 0
    // and puts the value in front.
    if (const auto at = text.find(placeholder); at != std::string::npos) {
        // Only the placeholder's own characters are replaced. In the uploading-percent text,
        // filling "%u" with "42" gives "(42%)", because the "%" after it stays literal.
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// Texts without "%s", such as the date rows, come back as loaded. A text with both "%s" and "%u"
// gets only its "%s" filled here.
std::string FormatAppString(uint16_t id, std::string_view value) {
    return FillIn(LoadAppString(id), "%s", value);
}
