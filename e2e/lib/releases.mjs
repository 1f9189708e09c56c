// A local release host for the updater's tests: a test CA and a certificate
// for 127.0.0.1, an HTTPS server answering from a table of routes, a plain
// HTTP server (only ever a redirect target, to be refused), throw-away
// minisign keys, and gzip-compressed tar packages built entry by entry.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { lstatSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

/** A CA and a server certificate for IP 127.0.0.1 signed by it, in `dir`. */
export function makeCertificates(dir) {
  const file = (name) => path.join(dir, name);
  const openssl = (...args) => execFileSync('openssl', args, { stdio: 'pipe' });
  openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Quillmere test CA',
    '-keyout', file('ca.key'), '-out', file('ca.pem'));
  openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', file('server.key'),
    '-out', file('server.csr'));
  writeFileSync(file('server.ext'), 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n');
  openssl('x509', '-req', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'),
    '-CAcreateserial', '-days', '2', '-extfile', file('server.ext'), '-out', file('server.pem'));
  return { ca: file('ca.pem'), key: file('server.key'), cert: file('server.pem') };
}

/** A minisign key pair without a password; answers the file paths and the public key as the app takes it. */
export function makeSigningKey(dir, name) {
  const pub = path.join(dir, `${name}.pub`);
  const key = path.join(dir, `${name}.key`);
  execFileSync('minisign', ['-G', '-W', '-f', '-p', pub, '-s', key], { stdio: 'pipe' });
  return { pub, key, pubkey: readFileSync(pub).toString('base64') };
}

/** The base64 of minisign's signature file over `file`, signed for `version`. */
export function sign(file, key, version) {
  execFileSync('minisign', ['-S', '-s', key, '-m', file, '-x', `${file}.minisig`, '-t', `version:${version}`], {
    stdio: 'pipe',
  });
  return readFileSync(`${file}.minisig`).toString('base64');
}

/**
 * Serves `routes[path]` over HTTPS on 127.0.0.1: a function (req, res), or
 * {status, body, headers, chunks}. `chunks` splits the body into writes of
 * that size, each after the last one has drained.
 */
export async function startReleaseServer(certificates) {
  const routes = new Map();
  const answer = async (req, res) => {
    const route = routes.get(new URL(req.url, 'https://127.0.0.1').pathname);
    if (!route) return res.writeHead(404).end();
    if (typeof route === 'function') return route(req, res);
    const body = route.body ?? Buffer.alloc(0);
    res.writeHead(route.status ?? 200, route.headers ?? {});
    const size = route.chunks ?? body.length;
    for (let at = 0; at < body.length; at += size) {
      if (!res.write(body.subarray(at, at + size))) await new Promise((resolve) => res.once('drain', resolve));
    }
    res.end();
  };
  const secure = https.createServer(
    { key: readFileSync(certificates.key), cert: readFileSync(certificates.cert) },
    (req, res) => void answer(req, res),
  );
  const plain = http.createServer((req, res) => void answer(req, res));
  const listen = (server) =>
    new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
  const port = await listen(secure);
  const plainPort = await listen(plain);
  return {
    routes,
    base: `https://127.0.0.1:${port}`,
    plainBase: `http://127.0.0.1:${plainPort}`,
    close: () => Promise.all([secure, plain].map((s) => new Promise((resolve) => s.close(resolve)))),
  };
}

function octal(value, width) {
  return value.toString(8).padStart(width - 1, '0') + '\0';
}

/**
 * A gzip-compressed tar of `entries`, written exactly as given (names with
 * "..", absolute names, links anywhere): {name, type: 'file'|'dir'|'symlink'|'hardlink', content, link, mode}.
 */
export function tarGz(entries) {
  const blocks = [];
  const types = { file: '0', hardlink: '1', symlink: '2', dir: '5' };
  for (const entry of entries) {
    const content = Buffer.from(entry.type === 'file' ? (entry.content ?? '') : '');
    const header = Buffer.alloc(512);
    header.write(entry.name, 0, 100);
    header.write(octal(entry.mode ?? (entry.type === 'dir' ? 0o755 : 0o644), 8), 100);
    header.write(octal(0, 8), 108);
    header.write(octal(0, 8), 116);
    header.write(octal(content.length, 12), 124);
    header.write(octal(0, 12), 136);
    header.write('        ', 148);
    header.write(types[entry.type], 156);
    header.write(entry.link ?? '', 157, 100);
    header.write('ustar\0' + '00', 257);
    let sum = 0;
    for (const byte of header) sum += byte;
    header.write(octal(sum, 7) + ' ', 148);
    blocks.push(header, content, Buffer.alloc((512 - (content.length % 512)) % 512));
  }
  blocks.push(Buffer.alloc(1024));
  return gzipSync(Buffer.concat(blocks));
}

/** Every name, kind, mode, link target and content hash below `root`: equal texts mean identical trees. */
export function treeListing(root) {
  const lines = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const file = path.join(dir, name);
      const stat = lstatSync(file);
      let line = `${path.relative(root, file)} ${stat.mode.toString(8)}`;
      if (stat.isSymbolicLink()) line += ` -> ${readlinkSync(file)}`;
      else if (stat.isFile()) line += ` ${createHash('sha256').update(readFileSync(file)).digest('hex')}`;
      lines.push(line);
      if (stat.isDirectory()) walk(file);
    }
  };
  walk(root);
  return lines.join('\n');
}
