// What a result looks like on a terminal: control characters of names and
// values shown escaped (a name holding an escape sequence would otherwise
// retitle the terminal or rewrite its lines), and colours by LS_COLORS.
// -0, JSON and anything but a terminal get the exact bytes.
#pragma once
#include <string>
#include <utility>
#include <vector>

// bytes (UTF-8) with C0 controls, DEL and the C1 controls U+0080 to U+009F
// written as \n, \t, \r, \xHH or \u00HH, as ls and fd show them; keepTabs
// leaves tabs as they are (the columns of --format long).
std::string EscapeControls(const std::string& bytes, bool keepTabs = false);

// LS_COLORS, read once: the colour of folders (di), of files (fi) and of the
// names that end in a pattern's text (*.flac=01;35).
class LsColors
{
public:
    explicit LsColors(const std::string& lsColors);

    // The path with its folder part in the folders' colour and its name in
    // the name's; folder: the result itself is a folder.
    std::string Paint(const std::string& path, bool folder) const;

private:
    std::string m_folder = "01;34";
    std::string m_file;
    std::vector<std::pair<std::string, std::string>> m_endings; // ending (folded), colour
};
