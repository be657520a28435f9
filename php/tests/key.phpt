--TEST--
Tovik\Key: 4 to 56 bytes, final, immutable, never serialized, cloned or shown
--EXTENSIONS--
tovik
--FILE--
<?php
foreach ([0, 3, 4, 56, 57, 1000] as $length) {
    try {
        new Tovik\Key(str_repeat('k', $length));
        echo "$length bytes: accepted\n";
    } catch (ValueError $e) {
        echo "$length bytes: ", $e->getMessage(), "\n";
    }
}

$class = new ReflectionClass(Tovik\Key::class);
echo 'final: ', var_export($class->isFinal(), true), "\n";

$secret = 'SecretKeyBytes';
$key = new Tovik\Key($secret);
$sealed = tovik_seal('hello', $key);
echo 'not the built-in key: ', var_export($sealed !== tovik_seal('hello'), true), "\n";

// Nothing that shows an object may show the key's bytes.
$shown = [
    'var_dump' => function ($k) { ob_start(); var_dump($k); return ob_get_clean(); },
    'debug_zval_dump' => function ($k) { ob_start(); debug_zval_dump($k); return ob_get_clean(); },
    'print_r' => fn($k) => print_r($k, true),
    'var_export' => fn($k) => var_export($k, true),
    'array cast' => fn($k) => print_r((array) $k, true),
    'get_object_vars' => fn($k) => print_r(get_object_vars($k), true),
    'json_encode' => fn($k) => json_encode($k),
];
foreach ($shown as $how => $show) {
    echo $how, ': ', str_contains($show($key), $secret) ? 'SHOWS THE BYTES' : 'hidden', "\n";
}

echo 'two keys equal: ', var_export(new Tovik\Key('aaaa') == new Tovik\Key('bbbb'), true),
    ', a key equals itself: ', var_export($key == $key, true), "\n";

$attempts = [
    'serialize' => fn() => serialize($key),
    'unserialize' => fn() => unserialize('O:9:"Tovik\Key":0:{}'),
    'clone' => fn() => clone $key,
    'construct again' => fn() => $key->__construct('another key'),
    'add a property' => function () use ($key) { $key->bytes = 'x'; },
    'new without constructor' => fn() => $class->newInstanceWithoutConstructor(),
];
foreach ($attempts as $what => $attempt) {
    try {
        $attempt();
        echo "$what: allowed\n";
    } catch (Throwable $e) {
        echo "$what: ", get_class($e), ': ', $e->getMessage(), "\n";
    }
}
// The failed attempts left the key as it was.
echo 'still the same key: ', var_export(tovik_seal('hello', $key) === $sealed, true), "\n";
?>
--EXPECT--
0 bytes: Tovik\Key::__construct(): Argument #1 ($bytes) must be between 4 and 56 bytes long, 0 given
3 bytes: Tovik\Key::__construct(): Argument #1 ($bytes) must be between 4 and 56 bytes long, 3 given
4 bytes: accepted
56 bytes: accepted
57 bytes: Tovik\Key::__construct(): Argument #1 ($bytes) must be between 4 and 56 bytes long, 57 given
1000 bytes: Tovik\Key::__construct(): Argument #1 ($bytes) must be between 4 and 56 bytes long, 1000 given
final: true
not the built-in key: true
var_dump: hidden
debug_zval_dump: hidden
print_r: hidden
var_export: hidden
array cast: hidden
get_object_vars: hidden
json_encode: hidden
two keys equal: false, a key equals itself: true
serialize: Exception: Serialization of 'Tovik\Key' is not allowed
unserialize: Exception: Unserialization of 'Tovik\Key' is not allowed
clone: Error: Trying to clone an uncloneable object of class Tovik\Key
construct again: Error: Cannot modify an already constructed Tovik\Key
add a property: Error: Cannot create dynamic property Tovik\Key::$bytes
new without constructor: ReflectionException: Class Tovik\Key is an internal class marked as final that cannot be instantiated without invoking its constructor
still the same key: true
