--TEST--
tovik_seal_compressed and tovik_open_compressed: round trips, and null where there is no result
--EXTENSIONS--
tovik
--FILE--
<?php
$key = new Tovik\Key('a key of its own');
$other = new Tovik\Key('another key');
$text = str_repeat("a text that compresses well\n", 200) . "\0\0";

foreach ([null, $key] as $k) {
    $sealed = tovik_seal_compressed($text, $k);
    echo $k ? 'own key' : 'built-in key', ': ',
        tovik_open_compressed($sealed, $k) === $text ? 'round trip exact' : 'round trip lost bytes',
        ', ', strlen($sealed) < strlen(tovik_seal($text, $k)) ? 'shorter than plain' : 'not shorter', "\n";
}

$cases = [
    'seal the empty text' => fn() => tovik_seal_compressed(''),
    'seal a short text' => fn() => tovik_seal_compressed('hi'),
    'seal random bytes' => fn() => tovik_seal_compressed(random_bytes(4096)),
    'open a plain sealed text' => fn() => tovik_open_compressed(tovik_seal($text)),
    'open under another key' => fn() => tovik_open_compressed(tovik_seal_compressed($text, $key), $other),
    'open under the built-in key' => fn() => tovik_open_compressed(tovik_seal_compressed($text, $key)),
    'open a cut text' => fn() => tovik_open_compressed(substr(tovik_seal_compressed($text), 0, 24)),
    'open the empty text' => fn() => tovik_open_compressed(''),
];
foreach ($cases as $name => $case) {
    echo $name, ': ', var_export($case(), true), "\n";
}
?>
--EXPECT--
built-in key: round trip exact, shorter than plain
own key: round trip exact, shorter than plain
seal the empty text: NULL
seal a short text: NULL
seal random bytes: NULL
open a plain sealed text: NULL
open under another key: NULL
open under the built-in key: NULL
open a cut text: NULL
open the empty text: ''
