<?php
// seal.php -- times tovik_seal against the same sealing done with PHP's
// OpenSSL (zero fill, openssl_encrypt's Blowfish from the legacy provider,
// base64_encode), on 64 bytes and 1 MiB, after checking that both give the
// same text. Prints a Markdown table. Run by `scripts/bench php`, which loads
// the extension and the legacy provider (OPENSSL_CONF).
declare(strict_types=1);

const KEY_BYTES = "\x21\x29\x35\x4a\x50\xf2\x27\xe1\xa4\x7b\xd1\x43\xc5\x63\x08\x41";
const TARGETS = [64 => 2.0, 1 << 20 => 5.0];
const MIN_SECONDS = 0.25; // each timed run
const RUNS = 5;           // the median of these is reported

function seal_openssl(string $text, string $key): string
{
    $padded = $text . str_repeat("\0", (8 - strlen($text) % 8) % 8);
    $flags = OPENSSL_RAW_DATA | OPENSSL_ZERO_PADDING | OPENSSL_DONT_ZERO_PAD_KEY;
    return base64_encode(openssl_encrypt($padded, 'bf-ecb', $key, $flags));
}

function loop_tovik(int $n, string $text, Tovik\Key $key): void
{
    for ($i = 0; $i < $n; $i++) {
        tovik_seal($text, $key);
    }
}

function loop_openssl(int $n, string $text, string $key): void
{
    for ($i = 0; $i < $n; $i++) {
        seal_openssl($text, $key);
    }
}

/** The process's processor time in nanoseconds, user and system: the time
 * the kernel spends on page faults belongs to the call that caused them, and
 * other work on a busy machine does not count. */
function cpu_ns(): float
{
    $r = getrusage();
    return (($r['ru_utime.tv_sec'] + $r['ru_stime.tv_sec']) * 1e6
        + $r['ru_utime.tv_usec'] + $r['ru_stime.tv_usec']) * 1e3;
}

/** Calls per timed run: doubled until one run lasts MIN_SECONDS. */
function calibrate(callable $loop): int
{
    for ($n = 1;; $n *= 2) {
        $start = cpu_ns();
        $loop($n);
        if (cpu_ns() - $start >= MIN_SECONDS * 1e9) {
            return $n;
        }
    }
}

/** Processor time per call of each loop, in nanoseconds: the median of RUNS runs, the loops
 * taking turns so that a change of load on the machine falls on both. */
function time_per_call(callable ...$loops): array
{
    $counts = array_map('calibrate', $loops);
    $times = array_fill(0, count($loops), []);
    for ($r = 0; $r < RUNS; $r++) {
        foreach ($loops as $i => $loop) {
            $start = cpu_ns();
            $loop($counts[$i]);
            $times[$i][] = (cpu_ns() - $start) / $counts[$i];
        }
    }
    return array_map(function (array $t) {
        sort($t);
        return $t[intdiv(count($t), 2)];
    }, $times);
}

function format_time(float $ns): string
{
    return $ns >= 1e6 ? sprintf('%.2f ms', $ns / 1e6) : ($ns >= 1e3 ? sprintf('%.2f µs', $ns / 1e3) : sprintf('%.0f ns', $ns));
}

$key = new Tovik\Key(KEY_BYTES);
$rows = [];
$failed = false;
foreach (TARGETS as $size => $target) {
    $text = substr(str_repeat(hash('sha512', 'bench', true), intdiv($size, 64) + 1), 0, $size);
    $reference = @openssl_encrypt(str_repeat("\0", 8), 'bf-ecb', KEY_BYTES,
                                 OPENSSL_RAW_DATA | OPENSSL_ZERO_PADDING | OPENSSL_DONT_ZERO_PAD_KEY);
    if ($reference === false) {
        fwrite(STDERR, "seal.php: PHP's OpenSSL has no Blowfish: is the legacy provider loaded (OPENSSL_CONF)?\n");
        exit(2);
    }
    if (tovik_seal($text, $key) !== seal_openssl($text, KEY_BYTES)) {
        fwrite(STDERR, "seal.php: tovik_seal and OpenSSL disagree on $size bytes\n");
        exit(1);
    }
    [$tovik, $openssl] = time_per_call(
        fn(int $n) => loop_tovik($n, $text, $key),
        fn(int $n) => loop_openssl($n, $text, KEY_BYTES));
    $ratio = $openssl / $tovik;
    $failed = $failed || $ratio < $target;
    $rows[] = sprintf('| %s | %s (%.1f MB/s) | %s (%.1f MB/s) | %.1f× | %s %.0f× |',
        $size >= 1 << 20 ? ($size >> 20) . ' MiB' : "$size bytes",
        format_time($tovik), $size / $tovik * 1e3,
        format_time($openssl), $size / $openssl * 1e3,
        $ratio, $ratio >= $target ? 'met, ≥' : 'MISSED, ≥', $target);
}

echo "| text | `tovik_seal` | zero fill + `openssl_encrypt` + `base64_encode` | speed-up | target |\n";
echo "|---|---|---|---|---|\n";
echo implode("\n", $rows), "\n";
exit($failed ? 3 : 0);
