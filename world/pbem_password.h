// The PBEM password fields of the session block. A field holds a marker byte, a random
// salt and the first bytes of an Argon2id digest of the password; a field without the
// marker is an older file's clear text, still checked, and sealed at the next save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "world/records.h"

inline constexpr int PBEM_PASSWORD_MAX_LENGTH = 16;
inline constexpr int PBEM_PASSWORD_FIELD = 17;
inline constexpr uint8_t PBEM_DIGEST_MARKER = 0x01;
inline constexpr int PBEM_SALT_BYTES = 8;
inline constexpr int PBEM_DIGEST_BYTES = 8;
// The value the program gives `default_pbem_password`: what a new scenario puts in both
// fields. A player can never choose it.
inline constexpr const char* DEFAULT_PBEM_PASSWORD = "marbleox?";

using pbem_password_field = char[PBEM_PASSWORD_FIELD];

bool is_pbem_password_sealed(const pbem_password_field& field);
// Stores a digest of `password` under a fresh salt from the system's secure generator.
// False (the field unchanged) when the password is longer than 16 characters or the
// digest could not be computed.
bool seal_pbem_password(pbem_password_field& field, std::string_view password);
// Whether `answer` is the field's password: against the digest, or against an older
// file's clear text within 16 bytes, exactly and case-sensitively. An answer longer than
// 16 characters never matches; an empty one matches only an empty clear-text field.
bool matches_pbem_password(const pbem_password_field& field, std::string_view answer);
// Load repair: a clear-text field is terminated within 16 characters (a sealed field
// holds binary bytes and is left alone). 1 when the field changed.
int terminate_pbem_password(pbem_password_field& field);
// Overwrites a typed password before its memory is given back.
void wipe_password(std::string& text);
// Before the block is written: every clear-text field that holds a password is sealed.
// False when one could not be (the block must not be written then).
bool seal_session_passwords(session_block& s);
