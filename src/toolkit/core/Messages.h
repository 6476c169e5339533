#pragma once
// The toolkit's message texts, exactly as the user sees them. Placeholders are filled by
// Format (SysUtils.h) in order; %s takes text, %d a number given as text.

namespace Msg {
// The application title: the caption of the error box.
inline constexpr const char* ApplicationTitle = "Tintara";

inline constexpr const char* NotAnInteger = "'%s' は数値ではありません";
inline constexpr const char* RegSetDataFailed = "'%s' の設定に失敗しました";
// The registry's read failures, which the program catches and repairs, never shows.
inline constexpr const char* RegNoKeyOpen = "'%s' を読み込めません (キーが開いていません)";
inline constexpr const char* RegValueMissing = "'%s' がありません";
inline constexpr const char* RegWrongType = "'%s' のデータ型が違います";

inline constexpr const char* UnknownExtension = "拡張子 .%s の画像形式は処理できません";
inline constexpr const char* FOpenError = "ﾌｧｲﾙ %s は開けません";
inline constexpr const char* FCreateError = "ﾌｧｲﾙ %s を作成できません";
inline constexpr const char* ReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
inline constexpr const char* WriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
inline constexpr const char* InvalidBitmap = "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です";
inline constexpr const char* InvalidIcon = "ｱｲｺﾝｲﾒｰｼﾞが不正です";
inline constexpr const char* InvalidMetafile = "ﾒﾀﾌｧｲﾙが不正です";
inline constexpr const char* AssignError = "%s を %s に代入することはできません";
inline constexpr const char* JpegError = "JPEG error #%d";
inline constexpr const char* OSError = "Win32 ｴﾗｰ。ｺｰﾄﾞ: %d.\n%s";

// The caption of the open dialog's preview when it has nothing to show.
inline constexpr const char* NoPreview = "(なし)";

// The system's own text for error 8 (not enough memory), used when a picture is too large.
inline constexpr const char* NotEnoughMemoryText = "このコマンドを実行するのに十分な記憶域がありません。";

// What the bitmap reader met and made good, for the command's warnings (the window says
// nothing of it).
inline constexpr const char* EmptyFile = "the file is empty";
inline constexpr const char* BitmapRowsEnd = "the pixel data ends after %d of %d rows";
inline constexpr const char* RunLengthDataEnds = "the run-length data ends without its end-of-bitmap mark";
}  // namespace Msg
