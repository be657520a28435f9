--TEST--
tovik_open_strict opens a well-formed sealed text and throws ValueError naming the broken rule for anything else
--EXTENSIONS--
tovik
--FILE--
<?php
$key = new Tovik\Key('a key of its own');
$text = 'a text long enough that base64 wraps it at 76 columns, twice over';
$sealed = tovik_seal($text, $key);
echo 'well-formed: ', tovik_open_strict($sealed, $key) === $text ? 'opened' : 'opened to other bytes', "\n";
echo 'empty: ', var_export(tovik_open_strict(''), true), "\n";

$cases = [
    'line-wrapped' => chunk_split($sealed, 76, "\n"),
    'a character outside Base64' => substr($sealed, 0, -5) . '*' . substr($sealed, -4),
    'cut by one digit' => substr($sealed, 0, -1),
    'not whole blocks' => substr($sealed, 0, -4),
    '"=" inside' => 'AA==' . $sealed,
];
foreach ($cases as $name => $damaged) {
    try {
        tovik_open_strict($damaged, $key);
        echo "$name: opened\n";
    } catch (ValueError $e) {
        echo "$name: ", $e->getMessage(), '; tovik_open takes it: ',
            var_export(is_string(tovik_open($damaged, $key)), true), "\n";
    }
}
?>
--EXPECT--
well-formed: opened
empty: ''
line-wrapped: tovik_open_strict(): Argument #1 ($sealed) is not a sealed text: it holds a line break; tovik_open takes it: true
a character outside Base64: tovik_open_strict(): Argument #1 ($sealed) is not a sealed text: it holds a character outside the Base64 alphabet; tovik_open takes it: true
cut by one digit: tovik_open_strict(): Argument #1 ($sealed) is not a sealed text: its length is not a multiple of 4; tovik_open takes it: true
not whole blocks: tovik_open_strict(): Argument #1 ($sealed) is not a sealed text: it decodes to a length that is not a whole number of 8-byte blocks; tovik_open takes it: true
"=" inside: tovik_open_strict(): Argument #1 ($sealed) is not a sealed text: it has "=" before its end; tovik_open takes it: true
