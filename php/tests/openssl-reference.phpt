--TEST--
tovik_seal and tovik_open agree with openssl_encrypt's Blowfish (legacy provider) under keys of 4 to 56 bytes
--EXTENSIONS--
tovik
openssl
--ENV--
OPENSSL_CONF={PWD}/legacy-openssl.cnf
--SKIPIF--
<?php
if (!extension_loaded('openssl')
    || @openssl_encrypt(str_repeat("\0", 8), 'bf-ecb', 'abcd', OPENSSL_RAW_DATA | OPENSSL_ZERO_PADDING) === false) {
    die("skip PHP's OpenSSL has no Blowfish (legacy provider not available)");
}
?>
--FILE--
<?php
// The reference: the text completed with zero bytes to whole blocks,
// enciphered in ECB mode, then Base64. OPENSSL_DONT_ZERO_PAD_KEY keeps the
// key at its own length: padded with zeros to 16 bytes it would be another key.
function reference(string $text, string $key): string
{
    $padded = $text . str_repeat("\0", (8 - strlen($text) % 8) % 8);
    $flags = OPENSSL_RAW_DATA | OPENSSL_ZERO_PADDING | OPENSSL_DONT_ZERO_PAD_KEY;
    return base64_encode(openssl_encrypt($padded, 'bf-ecb', $key, $flags));
}

$keys = [
    4 => hex2bin('ab7719fd'),
    8 => hex2bin('fba23d48b6553c4f'),
    16 => hex2bin('2129354a50f227e1a47bd143c5630841'),
    56 => hex2bin('2a7cafefd6cda039c5b4499be161b41fa51841eceb4d67444a2ba70e243086d6f02e34eb890df085d87c2ad7fbc02064e94bc842157fa719'),
];
// Lengths around the block size, and long enough for the vector paths.
$texts = [];
foreach ([0, 1, 7, 8, 9, 63, 64, 65, 1000, 65536 + 3] as $length) {
    $texts[] = substr(str_repeat(hash('sha256', "text $length", true), intdiv($length, 32) + 1), 0, $length);
}
$texts[] = "ends in zero bytes\0\0";

foreach ($keys as $length => $bytes) {
    $key = new Tovik\Key($bytes);
    $bad = 0;
    foreach ($texts as $text) {
        $sealed = tovik_seal($text, $key);
        if ($sealed !== reference($text, $bytes)) {
            echo "key $length: sealed differently, text of ", strlen($text), " bytes\n";
            $bad++;
        }
        if (tovik_open($sealed, $key) !== rtrim($text, "\0")) {
            echo "key $length: opened differently, text of ", strlen($text), " bytes\n";
            $bad++;
        }
    }
    echo "key $length: ", $bad ? 'failed' : 'ok', "\n";
}
?>
--EXPECT--
key 4: ok
key 8: ok
key 16: ok
key 56: ok
