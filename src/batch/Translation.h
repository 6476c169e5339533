#pragma once
// The command's texts in the user's language: the GNU gettext catalogue of the language the
// locale names (LC_ALL, LC_MESSAGES, LANG, LANGUAGE), English where there is none. The texts
// are marked with Tr and TrN, which xgettext collects into po/tintara-batch.pot.

// Sets the program's locale for its characters and messages (numbers stay in the C form) and
// opens the catalogues, which lie in share/locale beside the program's bin folder (the build
// tree has the same layout).
void StartTranslations();

// The text in the user's language.
const char* Tr(const char* english);
// The text in the user's language for the count n: singular or plural, as the language has them.
const char* TrN(const char* singular, const char* plural, unsigned long n);
