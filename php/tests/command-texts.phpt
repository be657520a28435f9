--TEST--
tovik_seal and tovik_open agree with the tovik command under the built-in key and keys of 4 to 56 bytes
--EXTENSIONS--
tovik
--SKIPIF--
<?php
if (!getenv('TOVIK_PHP_FIXTURES')) {
    die('skip TOVIK_PHP_FIXTURES names no file of texts sealed by the tovik command (scripts/test php makes one)');
}
?>
--FILE--
<?php
// Each line: kind (plain or compressed), key in hex ("-" for the built-in
// one), text in hex, the text as `tovik seal [--compress] --key-file` sealed it.
$seen = [];
foreach (file(getenv('TOVIK_PHP_FIXTURES'), FILE_IGNORE_NEW_LINES) as $line) {
    [$kind, $keyHex, $textHex, $sealed] = explode("\t", $line);
    $key = $keyHex === '-' ? null : new Tovik\Key(hex2bin($keyHex));
    $keyLength = $keyHex === '-' ? 'built-in' : strlen($keyHex) / 2;
    $text = hex2bin($textHex);
    $case = "$kind, key $keyLength, text of " . strlen($text) . ' bytes';
    if ($kind === 'plain') {
        $sealedHere = tovik_seal($text, $key);
        // Opening drops the zero bytes that completed the last block.
        $opened = tovik_open($sealed, $key);
        $expected = rtrim($text, "\0");
    } else {
        $sealedHere = tovik_seal_compressed($text, $key);
        $opened = tovik_open_compressed($sealed, $key);
        $expected = $text;
    }
    if ($sealedHere !== $sealed) {
        echo "sealed differently ($case): ", var_export($sealedHere, true), "\n";
    }
    if ($opened !== $expected) {
        echo "opened differently ($case)\n";
    }
    $seen[$keyLength][$kind] = ($seen[$keyLength][$kind] ?? 0) + 1;
}
// Every key was met with both kinds of text, several texts each.
foreach ($seen as $keyLength => $kinds) {
    foreach ($kinds as $kind => $count) {
        echo "$keyLength $kind ", $count >= 3 ? 'ok' : "only $count", "\n";
    }
}
?>
--EXPECT--
built-in plain ok
built-in compressed ok
4 plain ok
4 compressed ok
8 plain ok
8 compressed ok
16 plain ok
16 compressed ok
56 plain ok
56 compressed ok
