/*
 * Keeps the two PBEM passwords of the session block as salted digests. Sealing draws a random
 * salt, runs the password through Argon2id and writes marker, salt and shortened digest into the
 * field; checking repeats the digest with the stored salt and compares. Byte 0 of a field picks
 * the path: with the marker it is binary, otherwise clear text. The load repair and the sealing
 * before a save both skip sealed fields for that reason.
 */
#include "world/pbem_password.h"

#include <sodium.h>

#include <cstring>

namespace {

// 1 + 8 + 8 = 17, so a sealed field has no room for a terminator and must not be read as a C
// string.
static_assert(1 + PBEM_SALT_BYTES + PBEM_DIGEST_BYTES == PBEM_PASSWORD_FIELD);
static_assert(sizeof(pbem_password_field) == sizeof(session_block{}.pbem_password[0]));

// Argon2id takes a 16-byte salt and gives at least 16 bytes: the field's 8 random bytes
// are followed by this constant, and the field keeps the first 8 bytes of the digest.
constexpr unsigned char SALT_TAIL[crypto_pwhash_SALTBYTES - PBEM_SALT_BYTES] = {'A', 's', 'h', 'f', 'a', 'l', 'l', 'P'};
static_assert(crypto_pwhash_BYTES_MIN <= 16);

// sodium_init gives 0 the first time, 1 when already done and -1 on failure, so repeated calls are
// fine.
bool sodium_ready() { return sodium_init() >= 0; }

// Sealing and checking both come through here. The cost limits and the salt tail are not stored in
// the field, so changing either would make existing sealed fields stop matching.
bool digest_of(std::string_view password, const unsigned char* salt8, unsigned char (&digest)[16])
{
    unsigned char salt[crypto_pwhash_SALTBYTES];
    std::memcpy(salt, salt8, PBEM_SALT_BYTES);
    std::memcpy(salt + PBEM_SALT_BYTES, SALT_TAIL, sizeof SALT_TAIL);
    return crypto_pwhash(digest, sizeof digest, password.data(), password.size(), salt,
                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

const unsigned char* bytes(const pbem_password_field& field) { return reinterpret_cast<const unsigned char*>(field); }

}  // namespace

bool is_pbem_password_sealed(const pbem_password_field& field) { return bytes(field)[0] == PBEM_DIGEST_MARKER; }

bool seal_pbem_password(pbem_password_field& field, std::string_view password)
{
    if (password.size() > size_t(PBEM_PASSWORD_MAX_LENGTH) || !sodium_ready())
        return false;
    unsigned char salt[PBEM_SALT_BYTES];
    randombytes_buf(salt, sizeof salt);
    unsigned char digest[16];
    if (!digest_of(password, salt, digest))
        return false;
    // Nothing is written until the digest exists, which is what leaves the field unchanged on
    // failure.
    field[0] = char(PBEM_DIGEST_MARKER);
    std::memcpy(field + 1, salt, PBEM_SALT_BYTES);
    std::memcpy(field + 1 + PBEM_SALT_BYTES, digest, PBEM_DIGEST_BYTES);
    sodium_memzero(digest, sizeof digest);
    return true;
}

bool matches_pbem_password(const pbem_password_field& field, std::string_view answer)
{
    if (answer.size() > size_t(PBEM_PASSWORD_MAX_LENGTH))
        return false;
    if (!is_pbem_password_sealed(field))
        return answer == std::string_view(field, strnlen(field, PBEM_PASSWORD_MAX_LENGTH));
    unsigned char digest[16];
    if (!sodium_ready() || !digest_of(answer, bytes(field) + 1, digest))
        return false;
    // Only the stored 8 of the 16 digest bytes take part, compared in constant time.
    const bool same = sodium_memcmp(digest, bytes(field) + 1 + PBEM_SALT_BYTES, PBEM_DIGEST_BYTES) == 0;
    sodium_memzero(digest, sizeof digest);
    return same;
}

int terminate_pbem_password(pbem_password_field& field)
{
    // Index 16 is the last digest byte of a sealed field, so writing a terminator there would
    // spoil the password.
    if (is_pbem_password_sealed(field) || field[PBEM_PASSWORD_MAX_LENGTH] == 0)
        return 0;
    field[PBEM_PASSWORD_MAX_LENGTH] = 0;
    return 1;
}

void wipe_password(std::string& text)
{
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}

bool seal_session_passwords(session_block& s)
{
    for (pbem_password_field& field : s.pbem_password) {
        if (is_pbem_password_sealed(field))
            continue;
        const size_t n = strnlen(field, PBEM_PASSWORD_MAX_LENGTH);
        // Bytes after a leading zero may hold leftovers; clearing the whole field keeps them out
        // of the file.
        if (n == 0) {
            std::memset(field, 0, sizeof field);
            continue;
        }
        char clear[PBEM_PASSWORD_MAX_LENGTH];
        std::memcpy(clear, field, n);
        const bool sealed = seal_pbem_password(field, std::string_view(clear, n));
        // Wiped before the result is tested, so the failure path leaves no copy on the stack
        // either.
        sodium_memzero(clear, sizeof clear);
        if (!sealed)
            return false;
    }
    return true;
}
