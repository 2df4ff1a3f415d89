// Which files the metadata read never opens: a name whose extension no reader
// lists (notes.txt, main.c, icon.svg) holds nothing a reader takes, so its
// metadata is its size and time alone, which the file system gives without an
// open. A name with a reader's extension is still read and its content checked
// (a FLAC named .mp3 is read as FLAC); a name without an extension may be any
// format and is read by content as before. Content search opens files itself.
#pragma once

// fileName is a bare name or a path (null reads as no name).
bool NoReaderReadsName(const wchar_t* fileName) noexcept;
// Whether the name ends in an extension that a reader lists, in any case: the
// one list of every reader's extensions that the rule above and the
// registry's CanRead share.
bool AReaderListsName(const wchar_t* fileName) noexcept;
