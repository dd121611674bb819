#pragma once

#include <array>
#include <vector>
#include <juce_core/juce_core.h>

/**
    The public keys whose signature makes a catalogue the vendor's own.

    Keys are Ed25519 public keys in PEM ("-----BEGIN PUBLIC KEY-----"), one
    or more in a file. The program's set is the one built in (the CMake option
    TARNWICK_TRUSTED_KEYS_FILE), replaced as a whole by the file named in the
    environment variable TARNWICK_TRUSTED_KEYS.

    A set is either off (no key was given anywhere: the catalogue is taken as
    the network delivers it) or on. A set that is on but holds no usable key
    (the named file is missing, unreadable or holds no Ed25519 key) stays on
    and trusts nothing: a mistake in the configuration never turns the
    checks off.

    A plain value; usable from any thread.
*/
class TrustedKeys
{
public:
    using PublicKey = std::array<unsigned char, 32>;

    /** The environment variable naming a file of trusted keys. */
    static constexpr const char* environmentVariable = "TARNWICK_TRUSTED_KEYS";

    /** The largest key file read. */
    static constexpr juce::int64 maximumFileBytes = 64 * 1024;

    /** Off: no key, nothing is checked. */
    TrustedKeys() = default;

    /** On, with every Ed25519 public key found in the PEM text (others are
        passed over). */
    static TrustedKeys fromPem (const void* text, size_t numBytes);

    /** On, with the keys of the file (none when it cannot be read or is
        larger than maximumFileBytes). */
    static TrustedKeys fromFile (const juce::File& file);

    /** The program's set: the file named by TARNWICK_TRUSTED_KEYS when the
        variable is set and not empty, else the built-in keys, else off. */
    static TrustedKeys forProgram();

    /** The PEM text built into the program; empty when none. */
    static const char* builtInPem() noexcept;

    /** True when signatures are required. */
    bool isOn() const noexcept                          { return on; }

    const std::vector<PublicKey>& getKeys() const noexcept  { return keys; }

private:
    bool on = false;
    std::vector<PublicKey> keys;
};
