// Test helper: one HTTP server on loopback that plays the three providers,
// and a transport that sends the client's requests there instead of to the
// real API hosts. Every request is recorded twice: as the client handed it to
// the network, and as the server received it.
import { STATUS_CODES, createServer, type IncomingHttpHeaders } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Transport, TransportRequest } from './client';

export const PROVIDER_ORIGINS = [
  'https://api.openai.com',
  'https://generativelanguage.googleapis.com',
  'https://api.anthropic.com',
] as const;

export interface FakeReply {
  status: number;
  /** The reason phrase: the standard one when absent, none when empty text. */
  statusText?: string;
  /** Sent as is when text, as JSON otherwise. */
  body: unknown;
}

export interface ReceivedRequest {
  method: string;
  /** Path and query. */
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface SentRequest {
  url: string;
  request: TransportRequest;
}

export interface FakeProviders {
  transport: Transport;
  sent: SentRequest[];
  received: ReceivedRequest[];
  /** The answer to the next requests, until changed; null restores each provider's usual success. */
  answer(reply: FakeReply | null): void;
  close(): Promise<void>;
}

/** The success each provider answers with by default, carrying `replyText`. */
export function successBody(path: string, replyText: string): unknown {
  if (path.startsWith('/v1/chat/completions')) return { choices: [{ message: { role: 'assistant', content: replyText } }] };
  if (path.startsWith('/v1/models/')) return { candidates: [{ content: { parts: [{ text: replyText }] }, finishReason: 'STOP' }] };
  return { content: [{ type: 'text', text: replyText }] };
}

export const DEFAULT_REPLY = 'Respuesta de prueba';

export async function startFakeProviders(): Promise<FakeProviders> {
  const sent: SentRequest[] = [];
  const received: ReceivedRequest[] = [];
  let override: FakeReply | null = null;

  const server = createServer((request, response) => {
    let body = '';
    request.setEncoding('utf8');
    request.on('data', (chunk: string) => (body += chunk));
    request.on('end', () => {
      const url = request.url ?? '';
      received.push({ method: request.method ?? '', url, headers: request.headers, body });
      const reply = override ?? { status: 200, body: successBody(url, DEFAULT_REPLY) };
      const text = typeof reply.body === 'string' ? reply.body : JSON.stringify(reply.body);
      response.writeHead(reply.status, reply.statusText ?? STATUS_CODES[reply.status] ?? '', { 'Content-Type': 'application/json' });
      response.end(text);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  const transport: Transport = (url, request) => {
    sent.push({ url, request });
    const origin = PROVIDER_ORIGINS.find((candidate) => url.startsWith(`${candidate}/`));
    if (!origin) return Promise.reject(new Error(`request to an unexpected host: ${url}`));
    return fetch(base + url.slice(origin.length), request);
  };

  return {
    transport,
    sent,
    received,
    answer(reply) {
      override = reply;
    },
    close: () => new Promise<void>((resolve, reject) => server.close((error) => (error ? reject(error) : resolve()))),
  };
}
