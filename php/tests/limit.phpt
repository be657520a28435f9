--TEST--
tovik_open_compressed keeps to $max_output: a text over it throws Tovik\TooLargeError, a ValueError
--EXTENSIONS--
tovik
--FILE--
<?php
// 10 MiB of zero bytes sealed in about 14 KB: the expansion a limit is for.
$size = 10 << 20;
$zeros = str_repeat("\0", $size);
$sealed = tovik_seal_compressed($zeros);
echo 'sealed in under 1/500 of the size: ', var_export(strlen($sealed) < $size / 500, true), "\n";
echo 'the default: ', TOVIK_DEFAULT_MAX_OUTPUT === 256 << 20 ? '256 MiB' : TOVIK_DEFAULT_MAX_OUTPUT, "\n";

$limits = [
    'no limit given' => null,
    'the size' => $size,
    'the size plus one' => $size + 1,
    'the size less one' => $size - 1,
    'half the size' => intdiv($size, 2),
    'zero' => 0,
    'negative' => -1,
];
foreach ($limits as $name => $limit) {
    try {
        $opened = $limit === null ? tovik_open_compressed($sealed) : tovik_open_compressed($sealed, null, $limit);
        echo $name, ': ', $opened === $zeros ? 'opened' : 'opened to other bytes', "\n";
    } catch (ValueError $e) {
        echo $name, ': ', get_class($e), ': ', $e->getMessage(), "\n";
    }
}
echo 'not a compressed stream, under a limit: ', var_export(tovik_open_compressed(tovik_seal('abc'), null, 0), true), "\n";
echo 'by name: ', strlen(tovik_open_compressed($sealed, max_output: $size)), "\n";
?>
--EXPECT--
sealed in under 1/500 of the size: true
the default: 256 MiB
no limit given: opened
the size: opened
the size plus one: opened
the size less one: Tovik\TooLargeError: tovik_open_compressed(): the text opens to more than $max_output (10485759 bytes)
half the size: Tovik\TooLargeError: tovik_open_compressed(): the text opens to more than $max_output (5242880 bytes)
zero: Tovik\TooLargeError: tovik_open_compressed(): the text opens to more than $max_output (0 bytes)
negative: ValueError: tovik_open_compressed(): Argument #3 ($max_output) must be greater than or equal to 0
not a compressed stream, under a limit: NULL
by name: 10485760
