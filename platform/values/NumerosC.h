#pragma once
// The C library's numbers in the "C" locale for the whole process.
//
// Qt's application object applies the environment's locale to every
// category (setlocale(LC_ALL, "")) when it is built; on a Spanish desktop
// LC_NUMERIC then prints and reads a decimal comma in every library that
// formats numbers through the C library (libxlsxwriter writes its cells with
// snprintf), and the files they write depend on the user's locale. Only
// LC_NUMERIC goes back to "C": texts, collation and dates keep the user's.
//
// NumerosC.cpp registers this with Qt as a start-up routine, so it runs in
// the constructor of every application object of every program that links
// platform/values (the library, the launcher, the installer, the tools and
// the tests), right after Qt set the locale, and at once when an
// application object already exists when the library is loaded.
void NumerosEnC();
