<?php

/**
 * The declarations of the extension's functions and class. tovik_arginfo.h
 * is generated from this file (scripts/build-php --arginfo).
 *
 * @generate-class-entries
 */

namespace {
    /**
     * @var string
     * @cvalue tovik_version()
     */
    const TOVIK_VERSION = UNKNOWN;

    /**
     * @var int
     * @cvalue TOVIK_DEFAULT_MAX_INFLATED
     */
    const TOVIK_DEFAULT_MAX_OUTPUT = UNKNOWN;

    function tovik_seal(string $text, ?Tovik\Key $key = null): string {}

    function tovik_open(string $sealed, ?Tovik\Key $key = null): string {}

    function tovik_open_strict(string $sealed, ?Tovik\Key $key = null): string {}

    function tovik_seal_compressed(string $text, ?Tovik\Key $key = null): ?string {}

    function tovik_open_compressed(string $sealed, ?Tovik\Key $key = null, int $max_output = TOVIK_DEFAULT_MAX_OUTPUT): ?string {}
}

namespace Tovik {
    /**
     * @strict-properties
     * @not-serializable
     */
    final class Key
    {
        public function __construct(string $bytes) {}
    }

    /** Thrown by tovik_open_compressed for a text that opens to more than $max_output bytes. */
    class TooLargeError extends \ValueError
    {
    }
}
