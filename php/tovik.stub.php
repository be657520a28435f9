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

    function tovik_seal(string $text, ?Tovik\Key $key = null): string {}

    function tovik_open(string $sealed, ?Tovik\Key $key = null): string {}

    function tovik_seal_compressed(string $text, ?Tovik\Key $key = null): ?string {}

    function tovik_open_compressed(string $sealed, ?Tovik\Key $key = null): ?string {}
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
}
